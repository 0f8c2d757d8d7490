#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/paths.h"
#include "shell/exe_path.h"

std::string GetExePath() {
  std::string path(4096, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::string();
    if (static_cast<size_t>(length) < path.size()) {
      path.resize(static_cast<size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// $XDG_CONFIG_HOME/plivex/ (else ~/.config/plivex/), created when missing; empty when unknown.
static std::string UserConfigFolder() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg == '/') {
    base = xdg;
  } else if (home && *home == '/') {
    base = std::string(home) + "/.config";
  } else {
    return std::string();
  }
  EnsureTrailingSeparator(base);
  mkdir(base.c_str(), 0700);
  const std::string folder = base + "plivex/";
  mkdir(folder.c_str(), 0700);
  return folder;
}

std::string SettingsPathForExe() {
  const std::string folder = GetExeFolder();
  const int besideExists = PathExists(folder + "Plivex.ini");
  const int folderWritable = access(folder.c_str(), W_OK) == 0;
  if (besideExists || folderWritable) return folder + "Plivex.ini";
  return ChooseSettingsPath(folder, besideExists, folderWritable, UserConfigFolder());
}
