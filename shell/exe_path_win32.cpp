#include <windows.h>

#include <vector>

#include "engine/wide_path_win32.h"
#include "shell/exe_path.h"

std::string GetExePath() {
  // A buffer too small is filled to its end; the path is read again into a larger one.
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(GetModuleHandleW(nullptr), path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::string();
    if (length < path.size()) return Utf8Text(WithoutLongPrefix(std::wstring(path.data(), length)));
    if (path.size() > kLongestPath) return std::string();
    path.resize(path.size() * 2);
  }
}

std::string FindSettingsPathForExe() {
  return GetExeFolder() + "Plivex.ini";
}

std::string SettingsPathForExe() {
  return FindSettingsPathForExe();
}

std::string RunLogPath() {
  return GetExeFolder() + "Plivex.log";
}
