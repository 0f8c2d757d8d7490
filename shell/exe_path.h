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

// The settings file's full path: the executable's folder followed by "Plivex.ini". On Linux an
// installed program's folder is not the user's to write; there the file lives in the user's
// configuration folder instead, unless one already stands beside the program.
std::string SettingsPathForExe();

// The decision behind SettingsPathForExe; configFolder ends in the separator (empty: none).
std::string ChooseSettingsPath(const std::string& exeFolder, int besideExists, int folderWritable,
                               const std::string& configFolder);
