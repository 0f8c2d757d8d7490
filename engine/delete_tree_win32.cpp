#include "engine/delete_tree_win32.h"

#include <vector>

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
  return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic) ? 0
                                                                                : GetLastError();
}

static DWORD DeleteOpenEntry(HANDLE entry, DWORD attributes) {
  const DWORD cleared = ClearGuardAttributes(entry, attributes);
  if (cleared != 0) return cleared;
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition)
             ? 0
             : GetLastError();
}

static void KeepFirst(DWORD& first, DWORD error) {
  if (first == 0) first = error;
}

int DeleteTree(const std::wstring& path, const std::wstring& expected, DWORD& error) {
  const HANDLE entry = CreateFileW(
      path.c_str(),
      DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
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
    KeepFirst(error, kErrorLeadsElsewhere);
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
    }
  }
  CloseHandle(entry);
  return result;
}

int FsDelete(FsFolder* folder, const std::string& name) {
  // Never the folder itself or anything above it, whatever a caller hands over.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/") != std::string::npos) {
    return FsFail(ERROR_INVALID_NAME);
  }
  const std::wstring wideName = WideText(name);
  const std::wstring expected = folder->final.empty() ? folder->final : folder->final + wideName;
  DWORD error = 0;
  return DeleteTree(folder->wide + wideName, expected, error) == 0 ? 0 : FsFail(error);
}
