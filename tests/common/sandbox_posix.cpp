/*
 * Implements the sandbox on POSIX. The folder comes from mkdtemp, and times are nanoseconds since
 * 1970, read and set without following links. RemoveTree empties a tree through EmptyTree, which
 * walks down and back up holding a single open folder descriptor. Each step back up through ".."
 * is checked against the identity recorded on the way down. Entries that cannot go, links that are
 * not followed and mounts that are not entered are collected and printed to stderr.
 * CopyTempVisible looks at the process's open descriptors as well as the folder's names.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/sandbox.h"
#include "engine/fs.h"

const int64_t kTick = 1;
// The seconds value scaled by 10^9, in the 1 ns ticks of this platform.
const int64_t kBaseTime = 1600000000ll * 1000000000ll;

static std::string SystemTempFolder() {
  const char* tmp = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

Sandbox::Sandbox() : Sandbox(SystemTempFolder()) {}

Sandbox::Sandbox(const std::string& parent) {
  std::string pattern = parent;
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/plivex-test-XXXXXX";
  // mkdtemp replaces the six X's in place and makes the folder with mode 0700; on failure errno
  // gives the reason put in the message.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("the test's temporary folder could not be made in " + parent + ": " +
                             std::strerror(errno));
  }
  root_ = pattern;
}

int64_t WriteTime(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return -1;
  // 5 s and 7 ns give 5000000007; -1 means the path could not be stat'ed.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void SetWriteTime(const std::string& path, int64_t time) {
  struct timespec times[2];
  // Access and modification both get the time, so 1600000000123456789 splits into 1600000000 s and
  // 123456789 ns.
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(time / 1000000000);
  times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(time % 1000000000);
  // AT_SYMLINK_NOFOLLOW sets a link's own time, not its target's.
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void SetWriteTimeSeconds(const std::string& path, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void MakeHidden(const std::string&) {}

void MakeHiddenReadOnly(const std::string& path) {
  chmod(path.c_str(), 0444);
}

namespace {

// O_NOFOLLOW and O_DIRECTORY make the open fail on a link or on anything but a folder, so these
// descriptors only ever hold real folders.
const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in the open folder, read whole before anything in it changes.
std::vector<std::string> Names(int fd) {
  std::vector<std::string> names;
  const int own = dup(fd);  // the listing closes the descriptor it reads
  DIR* listing = own >= 0 ? fdopendir(own) : nullptr;
  if (listing == nullptr) {
    if (own >= 0) close(own);
    return names;
  }
  // The dup shares its file offset with fd, which an earlier listing of the same folder may have
  // left at the end.
  rewinddir(listing);
  while (const dirent* d = readdir(listing)) {
    const std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  return names;
}

// One folder on the way down: its name, its identity (to check the way back up through ".."),
// and its entries that stay.
struct Level {
  std::string name;
  // The folder's device and inode, compared with what ".." opens on the way back up.
  struct stat st;
  // Names already tried that stay, so a later listing of this folder passes them by.
  std::set<std::string> staying;
};

// Empties the folder with one descriptor at a time, so no depth runs out of descriptors or of
// path length. What cannot go is added to `kept` as "path: reason".
void EmptyTree(const std::string& root, std::vector<std::string>& kept) {
  // A folder without read, write or search for its owner is opened and emptied all the same.
  chmod(root.c_str(), 0700);
  int fd = open(root.c_str(), kFolderFlags);
  std::vector<Level> levels(1);
  if (fd < 0 || fstat(fd, &levels[0].st) != 0) {
    kept.push_back(root + ": " + std::strerror(errno));
    if (fd >= 0) close(fd);
    return;
  }
  const auto where = [&](const std::string& name) {
    std::string path = root;
    for (size_t i = 1; i < levels.size(); ++i) path += "/" + levels[i].name;
    return path + "/" + name;
  };
  for (;;) {
    Level& level = levels.back();
    std::string next;
    for (const std::string& name : Names(fd)) {
      // unlinkat without AT_REMOVEDIR removes anything but a folder, so a failure here is where
      // folders are found.
      if (level.staying.count(name) != 0 || unlinkat(fd, name.c_str(), 0) == 0) continue;
      const int error = errno;
      struct statx st;
      // Anything that is not a folder could not be removed, for the reason saved in error.
      if (statx(fd, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0 ||
          !S_ISDIR(st.stx_mode)) {
        kept.push_back(where(name) + ": " + std::strerror(error));
      } else if ((st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0 ||
                 makedev(st.stx_dev_major, st.stx_dev_minor) != levels[0].st.st_dev) {
        // A bind mount of the same disk is told only by the first.
        kept.push_back(where(name) + ": a file system is mounted there");
      } else {
        // An ordinary folder on the same file system: the listing is left so the walk can go down
        // into it.
        next = name;
        break;
      }
      // Reached only for an entry that was kept, so it is not tried again.
      level.staying.insert(name);
    }
    if (!next.empty()) {
      // Gives the owner full rights first, so a folder locked against read, write or search can
      // still be opened and emptied.
      fchmodat(fd, next.c_str(), 0700, 0);
      Level below;
      below.name = next;
      const int child = openat(fd, next.c_str(), kFolderFlags);
      if (child >= 0 && fstat(child, &below.st) == 0) {
        close(fd);
        fd = child;
        // Only one descriptor is open at a time, because the parent's is closed once the child's
        // is held.
        levels.push_back(std::move(below));
      } else {
        kept.push_back(where(next) + ": " + std::strerror(errno));
        if (child >= 0) close(child);
        level.staying.insert(next);
      }
      continue;
    }
    // Nothing left to go into at the root, so the tree is emptied as far as it can be.
    if (levels.size() == 1) break;
    // Copied before pop_back, since `level` refers to the element being popped.
    const std::string done = level.name;
    levels.pop_back();
    // Going up through ".." instead of a path keeps each step short at any depth; a folder moved
    // meanwhile shows up as a different device or inode.
    const int parent = openat(fd, "..", kFolderFlags);
    close(fd);
    fd = parent;
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_dev != levels.back().st.st_dev ||
        st.st_ino != levels.back().st.st_ino) {
      kept.push_back(where(done) + ": the tree moved while it was removed");
      if (fd >= 0) close(fd);
      // Stops at once; the caller still prints what was collected so far.
      return;
    }
    if (unlinkat(fd, done.c_str(), AT_REMOVEDIR) != 0) {
      // A folder that still holds what stayed is told by those entries.
      if (errno != ENOTEMPTY && errno != EEXIST)
        kept.push_back(where(done) + ": " + std::strerror(errno));
      // Marked so the parent's next listing does not go into it again.
      levels.back().staying.insert(done);
    }
  }
  close(fd);
}

}  // namespace

void RemoveTree(const std::string& path) {
  struct stat st;
  // lstat means a link named as the tree is removed as itself, never followed, and a missing path
  // leaves nothing to do.
  if (path.empty() || lstat(path.c_str(), &st) != 0) return;
  std::vector<std::string> kept;
  if (S_ISDIR(st.st_mode)) EmptyTree(path, kept);
  // remove() takes a file, a link, or the folder once it is empty; ENOTEMPTY or EEXIST means
  // entries stayed, and those are already in kept.
  if (remove(path.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST) {
    kept.push_back(path + ": " + std::strerror(errno));
  }
  for (const std::string& line : kept) std::fprintf(stderr, "could not remove %s\n", line.c_str());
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
      // One byte is left spare and the returned length is used, since readlink adds no terminating
      // null.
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

std::filesystem::path HostPath(const std::string& path) {
  // On POSIX the UTF-8 text is used as the path as it is.
  return std::filesystem::path(path);
}

std::vector<std::string> Snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  std::error_code error;
  const fs::path base(folder);
  // The iterator is not told to follow links, so a link is listed with its target and not entered.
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
  // Sorted so two snapshots of the same tree compare equal, whatever order the listing gave.
  std::sort(entries.begin(), entries.end());
  return entries;
}
