#pragma once
// The running executable's own path, split into its folder and its file name.
#include <string>

// The executable's full path as the platform reports it.
std::string GetExePath();

// Bytes up to and including the last separator of a full path; the rest is the file name.
void SplitExePath(const std::string& path, std::string& folder, std::string& fileName);

// The folder of the running executable, ending in the separator.
std::string GetExeFolder();

// The file name of the running executable, with its extension.
std::string GetExeFileName();

// The settings file's full path: the executable's folder followed by "Plivex.ini".
std::string SettingsPathForExe();
