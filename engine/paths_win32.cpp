#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstring>

#include "engine/paths.h"
#include "engine/paths_win32.h"

const char kSeparator = '\\';

int PathExists(const std::string& path) {
  if (path.find_first_of("*?") != std::string::npos) {
    WIN32_FIND_DATAA data;
    const HANDLE search = FindFirstFileA(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return 1;
  }
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? 0 : 1;
}

int CreateFolder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) ? 0 : -1;
}

std::string ShellDeleteName(const std::string& path) {
  char buffer[2048] = {};
  // The stated size is 255, not the buffer's: a longer full form leaves the path as given.
  const DWORD count = GetFullPathNameA(path.c_str(), 255, buffer, nullptr);
  if (count == 0) return std::string();
  // The count of a full form that did not fit is the room it needs, not a length: cutting the
  // given path to it would name another, shorter entry.
  if (count >= 255) return path;
  return std::string(buffer, std::strlen(buffer));
}

int ShellDelete(const std::string& path) {
  const std::string name = ShellDeleteName(path);
  if (name.empty() || name.size() >= 2048) {
    SetLastError(ERROR_INVALID_NAME);
    return -1;
  }
  // The name list: the one name, then the two NULs that end the list.
  char list[2048 + 2] = {};
  std::memcpy(list, name.data(), name.size());
  SHFILEOPSTRUCTA operation = {};
  operation.hwnd = nullptr;
  operation.wFunc = FO_DELETE;
  operation.pFrom = list;
  operation.pTo = nullptr;
  // No error dialog of the shell's own: nobody may be there to close it (an automatic run), and
  // the failure goes into the job's report instead.
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  const int result = SHFileOperationA(&operation);
  if (result == 0 && !operation.fAnyOperationsAborted &&
      GetFileAttributesA(list) == INVALID_FILE_ATTRIBUTES) {
    return 0;
  }
  // The shell's own code, read as the error of the failed call; a refusal without one is
  // reported as cancelled.
  SetLastError(result != 0 ? static_cast<DWORD>(result) : ERROR_CANCELLED);
  return -1;
}
