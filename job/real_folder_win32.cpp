#include <windows.h>

#include <vector>

#include "engine/wide_path_win32.h"
#include "job/real_folder.h"

// The full form alone: "." and ".." resolved, links and short names not.
static std::string FullForm(const std::string& path) {
  const std::wstring wide = LongPath(path);
  return wide.empty() ? path : Utf8Text(WithoutLongPrefix(wide));
}

std::string RealFolder(const std::string& path) {
  const std::wstring wide = LongPath(path);
  if (wide.empty()) return path;
  const HANDLE folder = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return FullForm(path);
  const std::wstring real = FinalPathOf(folder);
  CloseHandle(folder);
  // "\\?\C:\data" or "\\?\UNC\server\share\data": the prefix is no part of the name.
  return real.empty() ? FullForm(path) : Utf8Text(WithoutLongPrefix(real));
}

int FolderNamesIgnoreCase() {
  return 1;
}
