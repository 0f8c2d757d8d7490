/*
 * Gives the POSIX side of the sandbox helpers: it creates the scratch root under TMPDIR with
 * mkdtemp, reads and sets times in nanoseconds on the entry itself rather than a link's target,
 * and removes trees through the shell. It looks for a copy's temporary file both among the
 * process's open descriptors and in the folder's listing. WriteTime, SetWriteTime and kBaseTime
 * share the nanosecond unit, so kTick is one nanosecond.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/fs.h"
#include "engine/sandbox.h"

const int64_t kTick = 1;
const int64_t kBaseTime = 1600000000ll * 1000000000ll;

Sandbox::Sandbox() {
  const char* tmp = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, and mkdtemp fills in the X's in place.
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/plivex-engine-XXXXXX";
  // root_ stays empty if mkdtemp fails, and RemoveTree then does nothing in the destructor.
  if (mkdtemp(pattern.data()) != nullptr) root_ = pattern;
}

int64_t WriteTime(const std::string& path) {
  struct stat st;
  // lstat reports a link's own time, and -1 means the entry could not be read.
  if (lstat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void SetWriteTime(const std::string& path, int64_t time) {
  struct timespec times[2];
  // For example, kBaseTime plus 10 ticks splits into 1600000000 seconds and 10 nanoseconds. The
  // access time is set to the same value.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(time / 1000000000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(time % 1000000000);
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void SetWriteTimeSeconds(const std::string& path, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// 2000 shifted left by 20 is 2000 MiB.
const int64_t kLargeCopySize = 2000ll << 20;

// There is no attribute to set here; the tests' hidden entries already carry a leading dot in
// their names.
void MakeHidden(const std::string&) {}

void MakeHiddenReadOnly(const std::string& path) {
  chmod(path.c_str(), 0444);
}

void RemoveTree(const std::string& path) {
  if (path.empty()) return;
  // rm copes with any depth and, as root or after chmod, with any permission; a plain
  // recursive delete by full paths would stop at the path length limit.
  const std::string command = "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
  // A failure is only reported on stderr, so a leftover folder never fails a test. The exit status
  // checked is rm's.
  if (std::system(command.c_str()) != 0)
    std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

int CopyTempVisible(const std::string& folder) {
  // An anonymous temporary shows only among the process's descriptors, as "<folder>/#<n>".
  const std::string prefix = folder + "/#";
  DIR* fds = opendir("/proc/self/fd");
  int seen = 0;
  if (fds != nullptr) {
    while (dirent* d = readdir(fds)) {
      char link[4096];
      const std::string path = std::string("/proc/self/fd/") + d->d_name;
      // readlink does not terminate its result, hence the explicit length. Entries such as . and
      // .. are not links, so they fail here and are skipped.
      const ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
      if (length <= 0) continue;
      if (std::string(link, static_cast<size_t>(length)).rfind(prefix, 0) == 0) seen = 1;
    }
    closedir(fds);
  }
  DIR* listing = opendir(folder.c_str());
  if (listing != nullptr) {
    while (dirent* d = readdir(listing)) seen |= IsTempName(d->d_name);
    closedir(listing);
  }
  return seen;
}

void MakeLargeFile(const std::string& path, int64_t size, int64_t time) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  // ftruncate sets the size without writing any bytes. The time is set last, after the size change
  // has touched it.
  if (ftruncate(fd, size) != 0) std::perror("ftruncate");
  close(fd);
  SetWriteTime(path, time);
}

std::filesystem::path HostPath(const std::string& path) {
  return std::filesystem::path(path);
}

std::vector<std::string> Snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  std::error_code error;
  const fs::path base(folder);
  for (auto it = fs::recursive_directory_iterator(base, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string relative = it->path().lexically_relative(base).generic_string();
    if (it->is_symlink()) {
      entries.push_back(relative + "->" + fs::read_symlink(it->path()).string());
    } else if (it->is_directory()) {
      entries.push_back(relative + "/");
    } else {
      entries.push_back(relative + "=" + ReadFile(it->path().string()));
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}
