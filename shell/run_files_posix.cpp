/*
 * Picks the settings file of a run and names the record it leaves: ChosenSettingsPath makes the
 * chosen path absolute, and RunLogPathFor puts a record named by RunLogNameFor beside the default
 * one.
 */
#include "shell/run_files_posix.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "shell/exe_path.h"

// A relative path is joined to the current folder with a leading "./" dropped, so "./job.ini" in
// /home/a gives /home/a/job.ini; when getcwd fails the path comes back as given.
static std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string folder(4096, '\0');
  if (getcwd(folder.data(), folder.size()) == nullptr) return path;
  folder.resize(folder.find('\0'));
  if (folder.back() != '/') folder += '/';
  return folder + (path.rfind("./", 0) == 0 ? path.substr(2) : path);
}

std::string ChosenSettingsPath(const std::string& named, int create) {
  if (!named.empty()) return Absolute(named);
  const char* fromEnvironment = std::getenv("PLIVEX_SETTINGS");
  if (fromEnvironment && *fromEnvironment) return Absolute(fromEnvironment);
  return create ? SettingsPathForExe() : FindSettingsPathForExe();
}

std::string RunLogNameFor(const std::string& settingsPath, const std::string& defaultSettingsPath) {
  if (settingsPath == defaultSettingsPath) return "last-run.log";
  std::string name = "last-run@";
  // The leading slash is skipped and "/" becomes "-", so a real "-" and "%" are escaped to keep
  // names apart: /srv/my-job.ini gives last-run@srv-my%2Djob.ini.log.
  for (size_t i = settingsPath.rfind("/", 0) == 0 ? 1 : 0; i < settingsPath.size(); ++i) {
    const char c = settingsPath[i];
    if (c == '%') {
      name += "%25";
    } else if (c == '-') {
      name += "%2D";
    } else if (c == '/') {
      name += '-';
    } else {
      name += c;
    }
  }
  // A file name holds 255 bytes: a longer one keeps its end and a hash of the whole path.
  if (name.size() > 200) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : settingsPath)
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // 9 + 16 + 1 + 150 bytes, 180 with ".log", well under the limit.
    name = "last-run@" + std::string(hex) + "-" + name.substr(name.size() - 150);
  }
  return name + ".log";
}

std::string RunLogPathFor(const std::string& settingsPath) {
  const std::string record = RunLogPath();
  if (record.empty()) return record;
  return record.substr(0, record.rfind('/') + 1) +
         RunLogNameFor(settingsPath, FindSettingsPathForExe());
}
