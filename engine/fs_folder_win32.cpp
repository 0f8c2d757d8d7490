#include <windows.h>

#include "engine/delete_tree_win32.h"
#include "engine/folder_listing_win32.h"
#include "engine/fs.h"
#include "engine/fs_folder_win32.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

FsError FsErrorOf(DWORD code) {
  if (code == kErrorLinkOpensTarget) return FsError{FailureKind::kLinkOpensTarget, 0};
  if (code == kErrorLeadsElsewhere) return FsError{FailureKind::kLeadsElsewhere, 0};
  return FsError{FailureKind::kSystem, code};
}

int FsFail(FsError& error, DWORD code) {
  error = FsErrorOf(code);
  return -1;
}

int FsFailTarget(FsError& error, DWORD code) {
  FsFail(error, code);
  error.side = FailureSide::kTarget;
  return -1;
}

int FsIsDiskFull(const FsError& error) {
  return error.kind == FailureKind::kSystem &&
         (error.code == ERROR_DISK_FULL || error.code == ERROR_HANDLE_DISK_FULL);
}

std::string FsRelativePath(FsFolder* folder, const std::string& name) {
  std::string path = folder->path.substr(folder->rootLength) + name;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// Windows opens handles as it needs them: no limit a job could meet.
int FsFitDescriptors(int threads) {
  return threads;
}

// The folder's path is kept whole: its relative part is one copy.
int FsPathIsShort(FsFolder*, int) {
  return 1;
}

int IsAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The volume serial and file index of the folder at the path, the path's links followed. 0 when
// the platform can't tell (no such folder, or a file system without file indexes).
static int ReadIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& identity) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  const BOOL read = GetFileInformationByHandle(handle, &identity);
  CloseHandle(handle);
  if (!read || !(identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return identity.nFileIndexHigh != 0 || identity.nFileIndexLow != 0;
}

static std::wstring WithSeparator(std::wstring path) {
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path;
}

FsFolder* FsOpenRoot(const std::string& path, FsError& error) {
  FsFolder* folder = new FsFolder;
  folder->path = path;
  EnsureTrailingSeparator(folder->path);
  folder->rootLength = folder->path.size();
  folder->root = folder;
  folder->wide = LongPath(folder->path);
  if (folder->wide.empty()) {
    FsFail(error, GetLastError());
    delete folder;
    return nullptr;
  }
  // The root itself may be reached through links; below it, nothing is.
  folder->handle =
      CreateFileW(folder->wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder->handle == INVALID_HANDLE_VALUE) {
    FsFail(error, GetLastError());
    delete folder;
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(folder->handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    FsFail(error, ERROR_DIRECTORY);
    FsClose(folder);
    return nullptr;
  }
  folder->identity = info;
  folder->identified = info.nFileIndexHigh != 0 || info.nFileIndexLow != 0;
  folder->final = WithSeparator(FinalPathOf(folder->handle));
  return folder;
}

int FsRootInPlace(FsFolder* folder) {
  const FsFolder* root = folder->root;
  if (!root->identified) {
    // Nothing better to go by than the path: it must still name a folder.
    const DWORD attributes = GetFileAttributesW(root->wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  }
  BY_HANDLE_FILE_INFORMATION now = {};
  if (!ReadIdentity(root->wide, now)) return 0;
  return now.dwVolumeSerialNumber == root->identity.dwVolumeSerialNumber &&
         now.nFileIndexHigh == root->identity.nFileIndexHigh &&
         now.nFileIndexLow == root->identity.nFileIndexLow;
}

// The copies go through the system's cache, which writes them out in its own time, and a
// removable disk is flushed by the platform's own safe removal.
int FsSync(FsFolder*, FsError&) {
  return 0;
}

// 1 when the open entry is the one of that name in the folder: on the root's volume, the file
// that the folder's own handle lists under the name (where both tell a file id) and, where the
// platform tells final paths, at the final path the walk expects. The id is what holds where a
// final path is read after the opening, apart from it (wine's).
int IsWhereListed(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info, FsFolder* folder,
                  const std::wstring& name) {
  const FsFolder* root = folder->root;
  if (root->identified && info.dwVolumeSerialNumber != root->identity.dwVolumeSerialNumber) {
    return 0;
  }
  const ULONGLONG opened = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  ULONGLONG listed = 0;
  if (opened != 0 && folder->handle != INVALID_HANDLE_VALUE) {
    if (!ListedFileId(folder->handle, name, listed)) return 0;
    if (listed != 0 && listed != opened) return 0;
  }
  return folder->final.empty() || LeadsTo(handle, folder->final + name);
}

FsAnswer FsOpenChild(FsFolder* parent, const std::string& name, FsFolder** child, FsError& error) {
  *child = nullptr;
  const std::wstring wideName = WideText(name);
  const std::wstring path = parent->wide + wideName;
  if (path.size() >= kLongestPath) {
    FsFail(error, ERROR_FILENAME_EXCED_RANGE);
    return FsAnswer::kFailed;
  }
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (IsAbsence(code)) return FsAnswer::kAbsent;
    FsFail(error, code);
    return FsAnswer::kFailed;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(handle, &info)) {
    FsFail(error, GetLastError());
    CloseHandle(handle);
    return FsAnswer::kFailed;
  }
  // Nothing is ever reached through a link.
  if (KindOfAttributes(info.dwFileAttributes) != FsKind::kFolder) {
    CloseHandle(handle);
    return FsAnswer::kAbsent;
  }
  if (!IsWhereListed(handle, info, parent, wideName)) {
    CloseHandle(handle);
    // A link that the system opened as what it leads to (wine's view of its host's links) is
    // still no folder of this tree.
    if (ListedAsLink(path)) return FsAnswer::kAbsent;
    FsFail(error, kErrorLeadsElsewhere);
    return FsAnswer::kFailed;
  }
  FsFolder* folder = new FsFolder;
  folder->path = JoinPath(parent->path, name);
  EnsureTrailingSeparator(folder->path);
  folder->rootLength = parent->rootLength;
  folder->root = parent->root;
  folder->wide = path + L"\\";
  folder->final = parent->final.empty() ? std::wstring() : parent->final + wideName + L"\\";
  folder->handle = handle;
  *child = folder;
  return FsAnswer::kFound;
}

void FsClose(FsFolder* folder) {
  if (folder == nullptr) return;
  if (folder->handle != INVALID_HANDLE_VALUE) CloseHandle(folder->handle);
  delete folder;
}

void FsHandOver(FsFolder*) {
  // Each folder holds its own path and handle: nothing is shared with the folder above.
}

int FsTrimChangesListing(FsFolder* folder) {
  return TrimBlanks(folder->path) != folder->path;
}

int FsStillThere(FsFolder* folder) {
  const DWORD attributes = GetFileAttributesW(folder->wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // Below the root, a folder that became a link leads somewhere else.
  if (folder != folder->root && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
  return FsRootInPlace(folder);
}
