#include <windows.h>

#include "engine/paths.h"
#include "settings/profile.h"

std::string ReadProfileValue(const std::string& path, const std::string& section,
                             const std::string& key) {
  char buffer[260];
  const DWORD copied = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer,
                                                sizeof buffer, path.c_str());
  return std::string(buffer, copied);
}

int WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) ? 1
                                                                                               : 0;
}

int WriteProfileFile(const std::string& path, const std::string& section,
                     const ProfileEntries& entries) {
  // The delete drops every other section, key and comment the file held.
  if (PathExists(path)) DeleteFileA(path.c_str());
  int written = 1;
  for (const auto& [key, value] : entries) {
    if (!WriteProfileValue(path, section, key, value)) written = 0;
  }
  return written;
}
