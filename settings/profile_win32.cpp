#include <windows.h>

#include <vector>

#include "engine/paths.h"
#include "settings/profile.h"

// Far beyond any folder the platform can open; a longer value is cut, and names no folder.
static const size_t kLongestValue = 260 * 4 * 4 * 4;

std::string ReadProfileValue(const std::string& path, const std::string& section,
                             const std::string& key) {
  // Read whole: a folder cut to the buffer would be another, shorter path. A value that filled
  // the buffer (the count is its size less one) may go on, so it is read again in a larger one.
  std::vector<char> buffer(260);
  for (;;) {
    const DWORD copied = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), path.c_str());
    if (copied + 1 < buffer.size() || buffer.size() >= kLongestValue) {
      return std::string(buffer.data(), copied);
    }
    buffer.resize(buffer.size() * 4);
  }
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
