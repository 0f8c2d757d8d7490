#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "settings/ini_text.h"
#include "settings/profile.h"

static std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::string();
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

static int WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 0;
    done += static_cast<size_t>(written);
  }
  return 1;
}

// Writes a temporary file beside the real one and renames it over, so a crash leaves either the
// old file or the new one, never half of one.
static int ReplaceFile(const std::string& path, const std::string& text) {
  // No settings file (a user without a home folder): nothing is written anywhere.
  if (path.empty()) return 0;
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(counter++);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return 0;
  }
  if (fd < 0) return 0;
  // A file the user has made private stays private.
  struct stat old;
  if (stat(path.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
  const int written = WriteAll(fd, text) && fsync(fd) == 0;
  const int closed = close(fd) == 0;
  if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return 0;
  }
  return 1;
}

std::string ReadProfileValue(const std::string& path, const std::string& section,
                             const std::string& key) {
  std::string value;
  if (!FindIniValue(ReadWholeFile(path), section, key, value)) return std::string();
  return value;
}

int WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
  return ReplaceFile(path, SetIniValue(ReadWholeFile(path), section, key, value));
}

int WriteProfileValues(const std::string& path, const std::string& section,
                       const ProfileEntries& entries) {
  // All keys in one replacement: a reader never sees some of them changed and others not.
  std::string text = ReadWholeFile(path);
  for (const auto& [key, value] : entries) text = SetIniValue(text, section, key, value);
  return ReplaceFile(path, text);
}
