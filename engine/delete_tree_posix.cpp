#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/delete_tree_posix.h"
#include "engine/fs.h"
#include "engine/fs_folder_posix.h"

namespace {

thread_local uint64_t deletedCount = 0;

// One folder on the way down: its identity, so the way back up through ".." can be checked,
// and the subfolders still to delete.
struct DeleteLevel {
  std::string name;
  dev_t dev = 0;
  ino_t ino = 0;
  std::vector<std::string> subfolders;
};

const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Keeps the first error of a delete: the one that says why the tree stayed.
void Keep(int& firstError, int error) {
  if (firstError == 0) firstError = error;
}

// Deletes the files and links of the open folder and collects its subfolders on the same device.
// The whole listing is read before anything goes: a folder changed while its stream is read may
// skip entries (FUSE drivers list by position).
void EmptyFiles(int fd, DeleteLevel& level, int& firstError) {
  thread_local std::vector<char> buffer(64 * 1024);
  if (lseek(fd, 0, SEEK_SET) != 0) return Keep(firstError, errno);
  std::vector<std::string> files;
  for (;;) {
    const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got < 0) Keep(firstError, errno);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const struct dirent64* d = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
      at += d->d_reclen;
      const char* name = d->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      int isFolder = d->d_type == DT_DIR;
      if (d->d_type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        isFolder = S_ISDIR(st.st_mode);
      }
      (isFolder ? level.subfolders : files).emplace_back(name);
    }
  }
  for (const std::string& name : files) {
    if (unlinkat(fd, name.c_str(), 0) == 0) {
      ++deletedCount;
    } else if (errno != ENOENT) {
      Keep(firstError, errno);
    }
  }
}

int Identify(int fd, dev_t& dev, ino_t& ino) {
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  dev = st.st_dev;
  ino = st.st_ino;
  return 1;
}

// Removes an emptied folder; a folder that is gone already counts as removed.
void RemoveFolder(int parentFd, const char* name, int& firstError) {
  if (unlinkat(parentFd, name, AT_REMOVEDIR) == 0) {
    ++deletedCount;
  } else if (errno != ENOENT) {
    Keep(firstError, errno);
  }
}

}  // namespace

int DeleteTreeAt(int folderFd, const char* name) {
  // Never the folder itself or its parent, whatever a caller hands over.
  const std::string text = name;
  if (text.empty() || text == "." || text == ".." || text.find('/') != std::string::npos) {
    return EINVAL;
  }
  struct stat st;
  if (fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(st.st_mode)) {
    if (unlinkat(folderFd, name, 0) == 0) {
      ++deletedCount;
      return 0;
    }
    return errno == ENOENT ? 0 : errno;
  }
  int firstError = 0;
  const dev_t device = st.st_dev;
  int fd = openat(folderFd, name, kFolderFlags);
  if (fd < 0) {
    // Unreadable: only an empty one can go, and the reason it stays is the open's.
    const int openError = errno;
    if (unlinkat(folderFd, name, AT_REMOVEDIR) == 0) {
      ++deletedCount;
      return 0;
    }
    return openError;
  }
  // Only the folder being emptied is held open; the way back is "..", checked each time.
  std::vector<DeleteLevel> levels(1);
  levels[0].name = name;
  if (!Identify(fd, levels[0].dev, levels[0].ino) || levels[0].ino != st.st_ino ||
      levels[0].dev != st.st_dev) {
    close(fd);
    return ESTALE;
  }
  EmptyFiles(fd, levels[0], firstError);
  while (fd >= 0) {
    DeleteLevel& level = levels.back();
    if (!level.subfolders.empty()) {
      std::string sub = std::move(level.subfolders.back());
      level.subfolders.pop_back();
      const int subFd = openat(fd, sub.c_str(), kFolderFlags);
      DeleteLevel next;
      if (subFd < 0 || !Identify(subFd, next.dev, next.ino) || next.dev != device) {
        // Unreadable, or another file system mounted here: an empty one goes, the rest stays.
        if (subFd < 0 && errno != ENOENT) Keep(firstError, errno);
        if (subFd >= 0) close(subFd);
        RemoveFolder(fd, sub.c_str(), firstError);
        continue;
      }
      next.name = std::move(sub);
      close(fd);
      fd = subFd;
      EmptyFiles(fd, next, firstError);
      levels.push_back(std::move(next));
      continue;
    }
    // This folder holds nothing more that can go: remove it from its parent.
    const std::string done = level.name;
    levels.pop_back();
    if (levels.empty()) {
      close(fd);
      RemoveFolder(folderFd, done.c_str(), firstError);
      return firstError;
    }
    const int parentFd = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    if (parentFd < 0 || !Identify(parentFd, dev, ino) || dev != levels.back().dev ||
        ino != levels.back().ino) {
      // The tree was moved meanwhile: stop rather than delete anywhere else.
      if (parentFd >= 0) close(parentFd);
      return ESTALE;
    }
    fd = parentFd;
    RemoveFolder(fd, done.c_str(), firstError);
  }
  return firstError;
}

uint64_t FsTakeDeletedCount() {
  const uint64_t count = deletedCount;
  deletedCount = 0;
  return count;
}

int FsDelete(FsFolder* folder, const std::string& name, FsError& error) {
  const int fd = FolderFd(folder, error);
  if (fd < 0) return -1;
  const int code = DeleteTreeAt(fd, name.c_str());
  return code == 0 ? 0 : FsFail(error, code);
}
