#include <windows.h>

#include "engine/delete_tree_win32.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

const char kSeparator = '\\';

int PathExists(const std::string& path) {
  const std::wstring wide = LongPath(path);
  if (wide.empty()) return 0;
  if (path.find_first_of("*?") != std::string::npos) {
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(wide.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return 1;
  }
  return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES ? 0 : 1;
}

int CreateFolder(const std::string& path) {
  const std::wstring wide = LongPath(path);
  return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr) ? 0 : -1;
}

// The final path of the folder holding the entry, ending in the separator; empty when it can't
// be opened.
static std::wstring ParentFinalPath(const std::wstring& parent) {
  const HANDLE folder = CreateFileW(parent.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring final = FinalPathOf(folder);
  CloseHandle(folder);
  if (!final.empty() && final.back() != L'\\') final += L'\\';
  return final;
}

int ShellDelete(const std::string& path) {
  std::wstring wide = LongPath(path);
  if (wide.empty()) return -1;
  while (wide.size() > 1 && wide.back() == L'\\') wide.pop_back();
  const size_t last = wide.rfind(L'\\');
  const std::wstring name = last == std::wstring::npos ? wide : wide.substr(last + 1);
  if (name.empty() || name == L"." || name == L".." || name.back() == L':') {
    SetLastError(ERROR_INVALID_NAME);
    return -1;
  }
  // Below the folder it names, nothing is deleted through a link; the shell's own delete would
  // go on into whatever a junction inside points to, and takes no path beyond MAX_PATH.
  const std::wstring parent = ParentFinalPath(wide.substr(0, last + 1));
  DWORD error = 0;
  if (DeleteTree(wide, parent.empty() ? parent : parent + name, error) == 0) return 0;
  SetLastError(error);
  return -1;
}
