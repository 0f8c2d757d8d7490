/*
 * Implements the sandbox on Windows with the wide API, passing every path through LongPath so that
 * depths beyond MAX_PATH are reachable. Times are FILETIME ticks of 100 ns. The folder name joins
 * the process id and a tick count, and is retried on a clash. Removal and snapshots recurse
 * through the platform's own listing and never enter a reparse point.
 */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/sandbox.h"
#include "engine/fs.h"
#include "engine/wide_path_win32.h"

const int64_t kTick = 1;
// The offset added is the one SetWriteTimeSeconds also uses to turn seconds since 1970 into
// FILETIME ticks, so this is the POSIX kBaseTime instant in 100 ns ticks.
const int64_t kBaseTime = (1600000000ll + 11644473600ll) * 10000000ll;

std::filesystem::path HostPath(const std::string& path) {
  return std::filesystem::path(LongPath(path));
}

// Every entry below the folder, by the platform's own listing: names that other listings trim or
// cannot show (a trailing dot, a trailing blank) are reached whole.
static void SnapshotInto(const std::wstring& folder, const std::string& prefix,
                         std::vector<std::string>& entries) {
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::string relative = prefix + Utf8Text(name);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A reparse point is listed with "->" and nothing after it, and is never entered.
      entries.push_back(relative + "->");
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      entries.push_back(relative + "/");
      // Folders recurse, with the prefix growing by the name and a '/'.
      SnapshotInto(folder + L"\\" + name, relative + "/", entries);
    } else {
      std::ifstream in(std::filesystem::path(folder + L"\\" + name), std::ios::binary);
      entries.push_back(
          relative + "=" +
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
  } while (FindNextFileW(search, &data));
  FindClose(search);
}

std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> entries;
  SnapshotInto(LongPath(folder), "", entries);
  std::sort(entries.begin(), entries.end());
  return entries;
}

static std::string SystemTempFolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // The text GetTempPathW returns ends in a backslash, which the constructor strips.
  return Utf8Text(temp, length);
}

Sandbox::Sandbox() : Sandbox(SystemTempFolder()) {}

Sandbox::Sandbox(const std::string& parent) {
  std::string base = parent;
  while (!base.empty() && base.back() == '\\') base.pop_back();
  for (unsigned attempt = 0;; ++attempt) {
    const std::string candidate = base + "\\plivex-test-" + std::to_string(GetCurrentProcessId()) +
                                  "-" + std::to_string(GetTickCount() + attempt);
    if (CreateDirectoryW(LongPath(candidate).c_str(), nullptr)) {
      root_ = candidate;
      return;
    }
    const DWORD error = GetLastError();
    // Any error but a clash fails at once; a clash is retried, up to 1001 tries in all.
    if (error != ERROR_ALREADY_EXISTS || attempt == 1000) {
      throw std::runtime_error("the test's temporary folder could not be made in " + parent +
                               ": error " + std::to_string(error));
    }
  }
}

int64_t WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  ULARGE_INTEGER value;
  value.LowPart = data.ftLastWriteTime.dwLowDateTime;
  value.HighPart = data.ftLastWriteTime.dwHighDateTime;
  // The two 32-bit halves are joined, so high 1 and low 2 give 4294967298; -1 means the attributes
  // could not be read.
  return static_cast<int64_t>(value.QuadPart);
}

void SetWriteTime(const std::string& path, int64_t time) {
  const HANDLE file = CreateFileW(LongPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // FILE_FLAG_BACKUP_SEMANTICS lets the handle open a folder too; a path that will not open keeps
  // its time.
  if (file == INVALID_HANDLE_VALUE) return;
  FILETIME when;
  when.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(time) & 0xFFFFFFFFu);
  // Split back into halves, so 4294967298 gives high 1 and low 2.
  when.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(time) >> 32);
  // Null creation and access times leave those two unchanged.
  SetFileTime(file, nullptr, nullptr, &when);
  CloseHandle(file);
}

void SetWriteTimeSeconds(const std::string& path, int64_t seconds) {
  // Shifts seconds from 1970 to the FILETIME epoch and scales them to 100 ns, so 0 becomes
  // 116444736000000000.
  SetWriteTime(path, (seconds + 11644473600ll) * 10000000ll);
}

void MakeHidden(const std::string& path) {
  // The attributes are replaced, not added to, so hidden becomes the only one set.
  SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
}

void MakeHiddenReadOnly(const std::string& path) {
  SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
}

// A link (any reparse point) goes as itself and is never entered: a junction inside the tree may
// lead to a folder that is not the test's.
static void RemoveTreeAt(const std::wstring& path, std::vector<std::string>& kept) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Read-only entries cannot be deleted, so the attributes are cleared first; the choices below
  // still use the ones read before.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (!DeleteFileW(path.c_str()))
      kept.push_back(Utf8Text(path) + ": error " + std::to_string(GetLastError()));
    return;
  }
  WIN32_FIND_DATAW data;
  // A folder that is a reparse point is not listed, so RemoveDirectoryW below removes the link
  // itself and not what it leads to.
  const HANDLE search = attributes & FILE_ATTRIBUTE_REPARSE_POINT
                            ? INVALID_HANDLE_VALUE
                            : FindFirstFileW((path + L"\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // The recursion goes as deep as the tree does.
      if (name != L"." && name != L"..") RemoveTreeAt(path + L"\\" + name, kept);
    } while (FindNextFileW(search, &data));
    FindClose(search);
  }
  // A folder that still holds what stayed is told by those entries.
  if (!RemoveDirectoryW(path.c_str()) && GetLastError() != ERROR_DIR_NOT_EMPTY) {
    kept.push_back(Utf8Text(path) + ": error " + std::to_string(GetLastError()));
  }
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  std::vector<std::string> kept;
  // LongPath lets the whole recursion work past MAX_PATH.
  RemoveTreeAt(LongPath(path), kept);
  for (const std::string& line : kept) std::fprintf(stderr, "could not remove %s\n", line.c_str());
}

int CopyTempVisible(const std::string& folder) {
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW((LongPath(folder) + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int seen = 0;
  do {
    // Only names listed in the folder count here.
    seen |= IsTempName(Utf8Text(data.cFileName, wcslen(data.cFileName)));
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return seen;
}
