#include "engine/delete_tree_win32.h"

#include <vector>

#include "engine/fs.h"

#include "engine/folder_listing_win32.h"
#include "engine/fs_folder_win32.h"
#include "engine/wide_path_win32.h"

static const DWORD kGuardAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

int LeadsTo(HANDLE entry, const std::wstring& expected) {
  return IsFinalPathOf(FinalPathOf(entry), expected);
}

DWORD ClearGuardAttributes(HANDLE entry, DWORD attributes) {
  if (!(attributes & kGuardAttributes)) return 0;
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = attributes & ~kGuardAttributes;
  // Zero would mean "leave the attributes alone".
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // The right to change attributes is asked for only here, on the entry already open: a user may
  // be allowed to delete a backup copy without being allowed to change it.
  const HANDLE writable = ReOpenFile(entry, FILE_WRITE_ATTRIBUTES, kShareAll,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (writable == INVALID_HANDLE_VALUE) return GetLastError();
  const DWORD error = SetFileInformationByHandle(writable, FileBasicInfo, &basic, sizeof basic)
                          ? 0
                          : GetLastError();
  CloseHandle(writable);
  return error;
}

// FILE_DISPOSITION_INFO_EX and its class, which the headers give only to programs for Windows 10.
struct DispositionEx {
  DWORD flags;
};
static const FILE_INFO_BY_HANDLE_CLASS kDispositionInfoEx =
    static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
static const DWORD kDeleteIgnoringReadOnly = 0x1 | 0x10;

static DWORD DeleteOpenEntry(HANDLE entry, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    // Where the system offers it (Windows 10 1809 on), a read-only entry goes as it is; elsewhere
    // its attribute is cleared first.
    DispositionEx ex = {kDeleteIgnoringReadOnly};
    if (SetFileInformationByHandle(entry, kDispositionInfoEx, &ex, sizeof ex)) return 0;
    const DWORD cleared = ClearGuardAttributes(entry, attributes);
    if (cleared != 0) return cleared;
  }
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition)
             ? 0
             : GetLastError();
}

static thread_local uint64_t deletedCount = 0;

uint64_t FsTakeDeletedCount() {
  const uint64_t count = deletedCount;
  deletedCount = 0;
  return count;
}

static void KeepFirst(DWORD& first, DWORD error) {
  if (first == 0) first = error;
}

int DeleteTree(const std::wstring& path, const std::wstring& expected, DWORD& error) {
  const HANDLE entry =
      CreateFileW(path.c_str(), DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) {
    const DWORD failure = GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) return 0;
    KeepFirst(error, failure);
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  int result = 0;
  if (!GetFileInformationByHandle(entry, &info)) {
    KeepFirst(error, GetLastError());
    result = -1;
  } else if (!expected.empty() && !LeadsTo(entry, expected)) {
    // Where links are resolved on opening (wine's view of a host's links), this is the only
    // sign of one: what the handle reached is not the entry of that name.
    KeepFirst(error, ListedAsLink(path) && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                         ? kErrorLinkOpensTarget
                         : kErrorLeadsElsewhere);
    result = -1;
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
             !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    std::vector<ListedEntry> entries;
    if (ListOpenFolder(entry, entries) != 0) {
      KeepFirst(error, GetLastError());
      result = -1;
    }
    for (const ListedEntry& child : entries) {
      if (child.name == L"." || child.name == L"..") continue;
      const std::wstring childExpected =
          expected.empty() ? expected : expected + L"\\" + child.name;
      if (DeleteTree(path + L"\\" + child.name, childExpected, error) != 0) result = -1;
    }
  }
  if (result == 0) {
    const DWORD failure = DeleteOpenEntry(entry, info.dwFileAttributes);
    if (failure != 0) {
      KeepFirst(error, failure);
      result = -1;
    } else {
      ++deletedCount;
    }
  }
  CloseHandle(entry);
  return result;
}

int FsDelete(FsFolder* folder, const std::string& name, FsError& failed) {
  // Never the folder itself or anything above it, whatever a caller hands over.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/") != std::string::npos) {
    return FsFail(failed, ERROR_INVALID_NAME);
  }
  const std::wstring wideName = WideText(name);
  const std::wstring expected = folder->final.empty() ? folder->final : folder->final + wideName;
  DWORD error = 0;
  return DeleteTree(folder->wide + wideName, expected, error) == 0 ? 0 : FsFail(failed, error);
}
