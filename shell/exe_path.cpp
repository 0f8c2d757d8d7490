/*
 * Splits the executable's path at its last separator and picks where the settings file lives from
 * that folder, whether the folder is the user's own, and the configuration folder.
 */
#include "shell/exe_path.h"

#include "engine/paths.h"

void SplitExePath(const std::string& path, std::string& folder, std::string& fileName) {
  const size_t last = path.rfind(kSeparator);
  // With no separator the folder is empty and the whole path is the file name.
  const size_t cut = last == std::string::npos ? 0 : last + 1;
  folder = path.substr(0, cut);
  fileName = path.substr(cut);
}

std::string GetExeFolder() {
  std::string folder, fileName;
  SplitExePath(GetExePath(), folder, fileName);
  return folder;
}

std::string GetExeFileName() {
  std::string folder, fileName;
  SplitExePath(GetExePath(), folder, fileName);
  return fileName;
}

// Where packages and administrators put programs; a folder below one of these is no user's.
static const char* const kSystemPrefixes[] = {"/usr/", "/opt/",   "/bin/", "/sbin/",
                                              "/lib/", "/lib64/", "/snap/"};

static int IsUnderSystemPrefix(const std::string& folder) {
  for (const char* prefix : kSystemPrefixes) {
    // A prefix matches only at the start: "/usr/bin/" matches, "/home/u/usr/" does not.
    if (folder.rfind(prefix, 0) == 0) return 1;
  }
  return 0;
}

std::string ChooseSettingsPath(const std::string& exeFolder, int folderIsOwn,
                               const std::string& configFolder) {
  if (folderIsOwn && !IsUnderSystemPrefix(exeFolder)) return exeFolder + "Plivex.ini";
  if (configFolder.empty()) return std::string();
  return configFolder + "Plivex.ini";
}
