#include <pwd.h>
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

// $<variable>/plivex/, else ~/<fallback>/plivex/ (the home folder from the account when HOME is
// unset, as under some schedulers); empty when there is none.
static std::string UserFolder(const char* variable, const char* fallback) {
  std::string base;
  const char* xdg = std::getenv(variable);
  const char* home = std::getenv("HOME");
  const struct passwd* account = nullptr;
  if (xdg && *xdg == '/') {
    base = xdg;
  } else if (home && *home == '/') {
    base = std::string(home) + "/" + fallback;
  } else if ((account = getpwuid(geteuid())) && account->pw_dir && *account->pw_dir == '/') {
    base = std::string(account->pw_dir) + "/" + fallback;
  } else {
    return std::string();
  }
  EnsureTrailingSeparator(base);
  return base + "plivex/";
}

static std::string UserConfigFolder() {
  return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string RunLogPath() {
  const std::string folder = UserFolder("XDG_STATE_HOME", ".local/state");
  return folder.empty() ? folder : folder + "last-run.log";
}

// The folder belongs to the running user, they may write it, and nobody else may (world-writable,
// like /tmp): only then can no other user have put a Plivex.ini there. Ownership counts, not only
// the right to write, since root may write anywhere.
static int IsOwnFolder(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return 0;
  return info.st_uid == geteuid() && (info.st_mode & S_IWOTH) == 0 &&
         access(folder.c_str(), W_OK) == 0;
}

std::string FindSettingsPathForExe() {
  const std::string folder = GetExeFolder();
  return ChooseSettingsPath(folder, IsOwnFolder(folder), UserConfigFolder());
}

std::string SettingsPathForExe() {
  const std::string path = FindSettingsPathForExe();
  if (path.empty() || path == GetExeFolder() + "Plivex.ini") return path;
  // ~/.config and the program's folder in it, private as configuration folders are.
  const std::string folder = path.substr(0, path.rfind('/'));
  mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  return path;
}
