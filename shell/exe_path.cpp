#include "shell/exe_path.h"

#include "engine/paths.h"

void SplitExePath(const std::string& path, std::string& folder, std::string& fileName) {
  const size_t last = path.rfind(kSeparator);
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

std::string ChooseSettingsPath(const std::string& exeFolder, int besideExists, int folderWritable,
                               const std::string& configFolder) {
  if (besideExists || folderWritable || configFolder.empty()) return exeFolder + "Plivex.ini";
  return configFolder + "Plivex.ini";
}
