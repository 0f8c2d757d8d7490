#include <windows.h>

#include "engine/fs.h"
#include "engine/fs_folder_win32.h"

// The Windows program keeps no owners or permission bits of its own: a copy takes the access
// rules of the folder it lands in. A folder takes its source's attributes, as a file does.

int FsAttributesMatch(FsFolder*, FsFolder*, const FsEntry&, const FsEntry&) {
  return 1;
}

int FsMatchAttributes(FsFolder*, const FsEntry&, FsFolder*, FsError&) {
  return 0;
}

int FsMatchFolder(FsFolder* source, FsFolder* target, int, FsError& failed) {
  BY_HANDLE_FILE_INFORMATION from = {};
  BY_HANDLE_FILE_INFORMATION to = {};
  if (!GetFileInformationByHandle(source->handle, &from)) return FsFail(failed, GetLastError());
  if (!GetFileInformationByHandle(target->handle, &to)) {
    return FsFailTarget(failed, GetLastError());
  }
  const DWORD settable = kCopiedAttributes | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if ((from.dwFileAttributes & kCopiedAttributes) == (to.dwFileAttributes & kCopiedAttributes)) {
    return 0;
  }
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = (to.dwFileAttributes & settable & ~kCopiedAttributes) |
                         (from.dwFileAttributes & kCopiedAttributes);
  // Zero would mean "leave the attributes alone".
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  // The folder is open for listing only; the right to change it is asked for when needed.
  const HANDLE writable =
      ReOpenFile(target->handle, FILE_WRITE_ATTRIBUTES, kShareAll, FILE_FLAG_BACKUP_SEMANTICS);
  if (writable == INVALID_HANDLE_VALUE) return FsFailTarget(failed, GetLastError());
  const BOOL set = SetFileInformationByHandle(writable, FileBasicInfo, &basic, sizeof basic);
  const DWORD error = GetLastError();
  CloseHandle(writable);
  return set ? 0 : FsFailTarget(failed, error);
}
