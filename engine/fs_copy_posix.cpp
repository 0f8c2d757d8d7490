// Copies and renames: a file or link into place under its name in one step, a folder created,
// a name given other letters.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/copy_data_posix.h"
#include "engine/fs.h"
#include "engine/fs_folder_posix.h"
#include "engine/mount_facts_posix.h"

// Creates a named temporary in the folder, exclusively; its name goes to `name`.
static int CreateNamedTemp(int folderFd, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = MakeTempName();
    const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Sets the entry's last-write time once more to its source's (or to what it was before a rename)
// where the file system may have changed it on the way into place.
static void KeepWriteTime(FsFolder* folder, int folderFd, const char* name,
                          const struct stat& source) {
  if (!TimesMaySlip(folder)) return;
  // Both times: a FUSE FAT driver takes a time left out (UTIME_OMIT) for the current time.
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  utimensat(folderFd, name, times, AT_SYMLINK_NOFOLLOW);
}

// Naming an anonymous file by descriptor needs a capability many callers lack; once refused,
// only /proc is tried.
static std::atomic<int> emptyPathRefused{0};

// Set once an anonymous file could not be given a name at all: every copy of the process then
// writes to a named temporary.
static std::atomic<int> anonymousUnnamed{0};

// Stands for a copy to be done again with a named temporary (see anonymousUnnamed).
static const int kCopyAgainNamed = -4;

// 1 when no anonymous file can be given a name in this process: the call by descriptor is refused
// and /proc, the other way, is not there (a minimal chroot).
static int NamingImpossible() {
  return emptyPathRefused.load(std::memory_order_relaxed) && access("/proc/self/fd", F_OK) != 0;
}

// Gives the anonymous file the name in the folder; 0, or -1 with errno (EEXIST: name taken).
static int LinkFile(int fileFd, int folderFd, const char* name) {
  if (!emptyPathRefused.load(std::memory_order_relaxed)) {
    if (linkat(fileFd, "", folderFd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return -1;
    emptyPathRefused.store(1, std::memory_order_relaxed);
  }
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fileFd);
  return linkat(AT_FDCWD, procPath, folderFd, name, AT_SYMLINK_FOLLOW);
}

// Gives the anonymous file a fresh temporary name in the folder; 0, or -1.
static int LinkTemp(int fileFd, int folderFd, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = MakeTempName();
    if (LinkFile(fileFd, folderFd, name.c_str()) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// A copy gets its name only while both roots are still the folders the job started with: after
// a disk was unmounted, nothing more lands in the backup.
int RootsStillThere(FsFolder* source, FsFolder* target) {
  return FsRootInPlace(target) && FsRootInPlace(source);
}

static int CopyRegular(int sourceFolderFd, FsEntry& entry, FsFolder* source, FsFolder* target,
                       int targetFolderFd, const JobStop& stop) {
  const int from =
      openat(sourceFolderFd, entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // Gone, or no longer a file (a link or a folder in its place): the file listed has vanished.
  if (from < 0) return errno == ENOENT || errno == ELOOP ? kFsCopyVanished : FsFail(errno);
  struct stat st;
  const int statError = fstat(from, &st) != 0 ? errno : 0;
  if (statError != 0 || !S_ISREG(st.st_mode)) {
    close(from);
    return statError != 0 ? FsFail(statError) : kFsCopyVanished;
  }
  entry.size = static_cast<int64_t>(st.st_size);
  // The data goes into a file without a name; it gets one only once it is complete.
  std::string tempName;
  int named = 0;
  int to = anonymousUnnamed.load(std::memory_order_relaxed)
               ? -1
               : openat(targetFolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (to < 0) {
    to = CreateNamedTemp(targetFolderFd, tempName);
    named = 1;
  }
  // The first failure's errno, kept past the clean-up calls that follow it.
  int error = to < 0 ? errno : 0;
  if (error == 0 && CopyData(from, to, st, stop) != 0)
    error = StopRequested(stop) ? ECANCELED : errno;
  // A file written to while it was read makes a copy of no version at all: the old copy stays,
  // and the next run finds the source later than it.
  struct stat after;
  if (error == 0 && fstat(from, &after) == 0 &&
      (after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
       after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)) {
    error = kFsChanged;
  }
  if (error == 0) error = SetCopyAttributes(target, MountFactsOf(from), to, from, st);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (error == 0 && futimens(to, times) != 0) error = errno;
  if (error == 0 && !RootsStillThere(source, target)) error = kFsMoved;
  if (error == 0 && !named) {
    // A complete file under the final name in one step where the target had none.
    if (LinkFile(to, targetFolderFd, entry.name.c_str()) == 0) {
      close(to);
      close(from);
      KeepWriteTime(target, targetFolderFd, entry.name.c_str(), st);
      return 0;
    }
    const int linkError = errno;
    if (linkError != EEXIST && NamingImpossible()) {
      anonymousUnnamed.store(1, std::memory_order_relaxed);
      close(to);
      close(from);
      return kCopyAgainNamed;
    }
    if (linkError != EEXIST) {
      error = linkError;
    } else if (LinkTemp(to, targetFolderFd, tempName) != 0) {
      error = errno;
    }
  }
  if (error != 0 && named && to >= 0) unlinkat(targetFolderFd, tempName.c_str(), 0);
  if (to >= 0) close(to);
  close(from);
  if (error != 0) return FsFail(error);
  if (StopRequested(stop)) error = ECANCELED;
  if (error == 0 &&
      renameat(targetFolderFd, tempName.c_str(), targetFolderFd, entry.name.c_str()) != 0) {
    error = CreationError(errno, entry.name);
  }
  if (error != 0) {
    unlinkat(targetFolderFd, tempName.c_str(), 0);
    return FsFail(error);
  }
  KeepWriteTime(target, targetFolderFd, entry.name.c_str(), st);
  return 0;
}

static int CopyLink(int sourceFolderFd, FsEntry& entry, FsFolder* source, FsFolder* target,
                    int targetFolderFd) {
  struct stat st;
  if (fstatat(sourceFolderFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? kFsCopyVanished : FsFail(errno);
  }
  if (!S_ISLNK(st.st_mode)) return kFsCopyVanished;
  entry.size = static_cast<int64_t>(st.st_size);
  std::vector<char> text(static_cast<size_t>(st.st_size) + 2);
  const ssize_t length = readlinkat(sourceFolderFd, entry.name.c_str(), text.data(), text.size());
  // A link that grew since its lstat is read again on the next run.
  if (length < 0) return FsFail(errno);
  if (static_cast<size_t>(length) >= text.size()) return FsFail(EAGAIN);
  text[static_cast<size_t>(length)] = '\0';
  std::string tempName;
  int made = 0;
  for (int attempt = 0; attempt < 100 && !made; ++attempt) {
    tempName = MakeTempName();
    if (symlinkat(text.data(), targetFolderFd, tempName.c_str()) == 0) {
      made = 1;
    } else if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
      // The kernel's FAT says EPERM, FUSE drivers of FAT and exFAT ENOSYS.
      return FsFail(kFsNoLinks);
    } else if (errno != EEXIST) {
      return FsFail(errno);
    }
  }
  if (!made) return FsFail(EEXIST);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  int error = SetLinkOwner(target, SourceMountFacts(source), targetFolderFd, tempName.c_str(), st);
  if (error == 0 && !RootsStillThere(source, target)) error = kFsMoved;
  if (error == 0 &&
      (utimensat(targetFolderFd, tempName.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 ||
       renameat(targetFolderFd, tempName.c_str(), targetFolderFd, entry.name.c_str()) != 0)) {
    error = errno;
  }
  if (error != 0) {
    unlinkat(targetFolderFd, tempName.c_str(), 0);
    return FsFail(error);
  }
  KeepWriteTime(target, targetFolderFd, entry.name.c_str(), st);
  return 0;
}

int FsCopy(FsFolder* source, FsEntry& entry, FsFolder* target, const JobStop& stop) {
  const int sourceFd = FolderFd(source);
  const int targetFd = FolderFd(target);
  if (sourceFd < 0 || targetFd < 0) return -1;
  if (entry.kind == FsKind::kFile) {
    const int result = CopyRegular(sourceFd, entry, source, target, targetFd, stop);
    if (result != kCopyAgainNamed) return result;
    return CopyRegular(sourceFd, entry, source, target, targetFd, stop);
  }
  if (entry.kind == FsKind::kLink) return CopyLink(sourceFd, entry, source, target, targetFd);
  return FsFail(EINVAL);
}

int FsCreateFolder(FsFolder* parent, const std::string& name) {
  const int fd = FolderFd(parent);
  if (fd < 0) return -1;
  return mkdirat(fd, name.c_str(), 0700) == 0 ? 0 : FsFail(CreationError(errno, name));
}

int CreationError(int error, const std::string& name) {
  if (name.find_first_of(":?*\\<>|\"") == std::string::npos) return error;
  // The kernel's FAT says EINVAL, FUSE drivers EPERM or ENOENT (the folder is open, so it exists).
  if (error == EINVAL || error == EPERM || error == ENOENT || error == EILSEQ)
    return kFsNameRefused;
  return error;
}

int FsRenameCase(FsFolder* folder, const std::string& from, const std::string& to) {
  const int fd = FolderFd(folder);
  if (fd < 0) return -1;
  struct stat before;
  if (fstatat(fd, from.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return FsFail(errno);
  std::string temp;
  int moved = 0;
  for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
    temp = MakeTempName();
    if (renameat2(fd, from.c_str(), fd, temp.c_str(), RENAME_NOREPLACE) == 0) {
      moved = 1;
    } else if (errno == EINVAL || errno == ENOSYS) {
      // No RENAME_NOREPLACE here: a fresh temporary name is taken by nothing anyway.
      if (renameat(fd, from.c_str(), fd, temp.c_str()) != 0) return FsFail(errno);
      moved = 1;
    } else if (errno != EEXIST) {
      return FsFail(errno);
    }
  }
  if (!moved) return FsFail(EEXIST);
  if (renameat(fd, temp.c_str(), fd, to.c_str()) != 0) {
    const int error = errno;
    // Back under its old name; failing that, it keeps the temporary one, and the walk copies the
    // source's file again.
    renameat(fd, temp.c_str(), fd, from.c_str());
    KeepWriteTime(folder, fd, from.c_str(), before);
    return FsFail(error);
  }
  KeepWriteTime(folder, fd, to.c_str(), before);
  return 0;
}
