/*
 * Gives the Windows side of the sandbox helpers: it makes a uniquely named root under the temp
 * folder, keeps times as raw FILETIME counts of 100-nanosecond ticks, clears attributes before
 * deleting a tree, and finds a copy's temporary file by listing the folder. kBaseTime equals what
 * SetWriteTimeSeconds writes for 1600000000 seconds, and kTick is one tick.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include "engine/fs.h"
#include "engine/sandbox.h"

const int64_t kTick = 1;
const int64_t kBaseTime = (1600000000ll + 11644473600ll) * 10000000ll;

Sandbox::Sandbox() {
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  std::string base(temp, length);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  // Each name joins the process id with the tick count plus the attempt, so a taken name moves on
  // to the next. After 1000 failures root_ stays empty and the destructor removes nothing.
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = base + "\\plivex-engine-" +
                                  std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount() + attempt);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      root_ = candidate;
      return;
    }
  }
}

int64_t WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  ULARGE_INTEGER value;
  value.LowPart = data.ftLastWriteTime.dwLowDateTime;
  value.HighPart = data.ftLastWriteTime.dwHighDateTime;
  return static_cast<int64_t>(value.QuadPart);
}

void SetWriteTime(const std::string& path, int64_t time) {
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFile open folders as well as files. Only the last-write
  // time changes, because the creation and access times are passed as null.
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME when;
  // The 64-bit count is split into the FILETIME's two 32-bit halves.
  when.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(time) & 0xFFFFFFFFu);
  when.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(time) >> 32);
  SetFileTime(file, nullptr, nullptr, &when);
  CloseHandle(file);
}

void SetWriteTimeSeconds(const std::string& path, int64_t seconds) {
  // Converts seconds counted from the Unix epoch into FILETIME ticks.
  SetWriteTime(path, (seconds + 11644473600ll) * 10000000ll);
}

const int64_t kLargeCopySize = 256ll << 20;

void MakeHidden(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
}

void MakeHiddenReadOnly(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
}

static void ClearAttributes(const std::filesystem::path& path) {
  SetFileAttributesA(path.string().c_str(), FILE_ATTRIBUTE_NORMAL);
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  // Attributes are cleared on every entry first because a read-only file refuses deletion. The
  // error_code absorbs errors, so cleanup never throws.
  for (auto it = std::filesystem::recursive_directory_iterator(path, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    ClearAttributes(it->path());
  }
  std::filesystem::remove_all(path, error);
}

int CopyTempVisible(const std::string& folder) {
  WIN32_FIND_DATAA data;
  // The pattern lists every name, . and .. included. A folder that cannot be searched reports 0.
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int seen = 0;
  do {
    seen |= IsTempName(data.cFileName);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  return seen;
}

void MakeLargeFile(const std::string& path, int64_t size, int64_t time) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER end;
  end.QuadPart = size;
  // Moving the pointer to size and calling SetEndOfFile sets the length without writing any data.
  SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  CloseHandle(file);
  SetWriteTime(path, time);
}
