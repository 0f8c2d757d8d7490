#include <windows.h>

#include "shell/exe_path.h"

std::string GetExePath() {
  char path[2048];
  const DWORD length = GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof path);
  return std::string(path, length < sizeof path ? length : 0);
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
