#include <windows.h>

#include "job/real_folder.h"

// The full form alone: "." and ".." resolved, links and short names not.
static std::string FullForm(const std::string& path) {
  char buffer[2048];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return length == 0 || length >= sizeof buffer ? path : std::string(buffer, length);
}

std::string RealFolder(const std::string& path) {
  const HANDLE folder = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return FullForm(path);
  char buffer[2048];
  const DWORD length =
      GetFinalPathNameByHandleA(folder, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  CloseHandle(folder);
  if (length == 0 || length >= sizeof buffer) return FullForm(path);
  // "\\?\C:\data" or "\\?\UNC\server\share\data": the prefix is no part of the name.
  std::string real(buffer, length);
  if (real.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + real.substr(8);
  if (real.rfind("\\\\?\\", 0) == 0) return real.substr(4);
  return real;
}

int FolderNamesIgnoreCase() {
  return 1;
}
