#include <windows.h>

#include "engine/copy_data_win32.h"
#include "engine/delete_tree_win32.h"
#include "engine/fs.h"
#include "engine/fs_folder_win32.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

int FsCreateFolder(FsFolder* parent, const std::string& name, FsError& failed) {
  const std::wstring path = parent->wide + WideText(name);
  if (path.size() >= kLongestPath) return FsFail(failed, ERROR_FILENAME_EXCED_RANGE);
  return CreateDirectoryW(path.c_str(), nullptr) ? 0 : FsFail(failed, GetLastError());
}

static void RemoveTemp(const std::wstring& temp) {
  SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temp.c_str());
}

// A fresh temporary in the target folder, open for writing and checked to be in that folder.
static HANDLE CreateTemp(FsFolder* target, std::wstring& temp, FsError& failed) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = WideText(MakeTempName());
    temp = target->wide + name;
    const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      FsFailTarget(failed, GetLastError());
      return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(file, &info) && IsWhereListed(file, info, target, name)) {
      return file;
    }
    // Made through a link swapped in for the target folder: it goes again at once.
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    FsFailTarget(failed, kErrorLeadsElsewhere);
    return INVALID_HANDLE_VALUE;
  }
  FsFailTarget(failed, ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// The source file is opened, checked to be the entry listed, and read through that handle: a
// link swapped in for it, or for a folder above it, is reported and nothing is read through it.
static int CopyFileToTemp(FsFolder* source, const std::wstring& name, FsFolder* target,
                          std::wstring& temp, const JobStop& stop, int* lostStreams,
                          FsError& failed) {
  const std::wstring from = source->wide + name;
  const HANDLE file =
      CreateFileW(from.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsAbsence(error) && GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() != ERROR_ACCESS_DENIED) {
      return kFsCopyVanished;
    }
    return FsFail(failed, error);
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  DWORD error = GetFileInformationByHandle(file, &info) ? 0 : GetLastError();
  if (error == 0 && (KindOfAttributes(info.dwFileAttributes) != FsKind::kFile ||
                     !IsWhereListed(file, info, source, name))) {
    error = kErrorLeadsElsewhere;
  }
  if (error != 0) {
    CloseHandle(file);
    return FsFail(failed, error);
  }
  const HANDLE copy = CreateTemp(target, temp, failed);
  if (copy == INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return -1;
  }
  // Reading the source or writing the copy: the failing call tells which disk to name.
  int targetFailed = 0;
  error = CopyData(file, info, copy, stop, targetFailed);
  if (error == 0) error = CopyStreams(file, from, copy, temp, stop, lostStreams, targetFailed);
  if (error == 0) {
    error = SetCopyBasics(info, copy);
    targetFailed = 1;
  }
  CloseHandle(file);
  CloseHandle(copy);
  if (error != 0) {
    RemoveTemp(temp);
    return targetFailed ? FsFailTarget(failed, error) : FsFail(failed, error);
  }
  return 0;
}

// Gives the complete copy the entry's name. A backup copy that is read-only, hidden or system
// (the copy of such a source) has those attributes cleared first, on itself alone, so it can
// be replaced; they are put back if the replacing fails. 0, or the error.
static DWORD LandCopy(const std::wstring& temp, FsFolder* target, const std::wstring& name) {
  const std::wstring to = target->wide + name;
  const HANDLE old =
      CreateFileW(to.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION info = {};
  int cleared = 0;
  if (old != INVALID_HANDLE_VALUE) {
    DWORD error = GetFileInformationByHandle(old, &info) ? 0 : GetLastError();
    const DWORD guarded = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (error == 0 && (info.dwFileAttributes & guarded)) {
      error = IsWhereListed(old, info, target, name)
                  ? ClearGuardAttributes(old, info.dwFileAttributes)
                  : kErrorLeadsElsewhere;
      cleared = error == 0;
    }
    CloseHandle(old);
    if (error != 0) return error;
  }
  if (MoveFileExW(temp.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  const DWORD error = GetLastError();
  if (cleared) SetFileAttributesW(to.c_str(), info.dwFileAttributes);
  return error;
}

int FsCopy(FsFolder* source, FsEntry& entry, FsFolder* target, const JobStop& stop,
           FsError& failed) {
  // Links are passed over by the walks (FsTraits::keepsLinks), never copied.
  if (entry.kind != FsKind::kFile) return FsFail(failed, ERROR_NOT_SUPPORTED);
  const std::wstring name = WideText(entry.name);
  // Room for the temporary's name beside the entry's.
  if (source->wide.size() + name.size() >= kLongestPath) {
    return FsFail(failed, ERROR_FILENAME_EXCED_RANGE);
  }
  if (target->wide.size() + name.size() + 64 >= kLongestPath) {
    return FsFailTarget(failed, ERROR_FILENAME_EXCED_RANGE);
  }
  // The copy goes to a temporary name and replaces the old file only once it is complete.
  std::wstring temp;
  int lostStreams = 0;
  const int copied = CopyFileToTemp(source, name, target, temp, stop, &lostStreams, failed);
  if (copied != 0) return copied;
  // The copy lands only while both roots are still the folders the job started with.
  if (StopRequested(stop) || !FsRootInPlace(target) || !FsRootInPlace(source)) {
    RemoveTemp(temp);
    return FsFail(failed, StopRequested(stop) ? ERROR_CANCELLED : ERROR_PATH_NOT_FOUND);
  }
  const DWORD error = LandCopy(temp, target, name);
  if (error != 0) {
    RemoveTemp(temp);
    return FsFailTarget(failed, error);
  }
  return lostStreams ? kFsCopyWithoutStreams : 0;
}

int FsRenameCase(FsFolder* folder, const std::string& from, const std::string& to,
                 FsError& failed) {
  // Through a temporary name: wine on a host folder that tells cases apart takes a rename to the
  // same name in other letters for no change at all.
  const std::wstring path = folder->wide + WideText(from);
  std::wstring temp;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    temp = folder->wide + WideText(MakeTempName());
    error = MoveFileW(path.c_str(), temp.c_str()) ? 0 : GetLastError();
  }
  if (error != 0) return FsFail(failed, error);
  if (MoveFileW(temp.c_str(), (folder->wide + WideText(to)).c_str())) return 0;
  error = GetLastError();
  // Back under its old name; failing that, it keeps the temporary one, which the walk removes as
  // a leftover, and the source's file is copied again.
  MoveFileW(temp.c_str(), path.c_str());
  return FsFail(failed, error);
}
