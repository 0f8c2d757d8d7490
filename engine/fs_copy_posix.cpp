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

// 1 for an error that only the writing side of a copy of bytes gives.
static int WritingFailed(int code) {
  return code == ENOSPC || code == EDQUOT || code == EFBIG || code == EROFS;
}

static int CopyRegular(int sourceFolderFd, FsEntry& entry, FsFolder* source, FsFolder* target,
                       int targetFolderFd, const JobStop& stop, FsError& error) {
  const int from =
      openat(sourceFolderFd, entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // Gone, or no longer a file (a link or a folder in its place): the file listed has vanished.
  if (from < 0) return errno == ENOENT || errno == ELOOP ? kFsCopyVanished : FsFail(error, errno);
  struct stat st;
  const int statError = fstat(from, &st) != 0 ? errno : 0;
  if (statError != 0 || !S_ISREG(st.st_mode)) {
    close(from);
    return statError != 0 ? FsFail(error, statError) : kFsCopyVanished;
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
  // The first failure's errno, kept past the clean-up calls that follow it, and whether it was
  // the source's (reading it) or the target's (all else).
  int code = to < 0 ? errno : 0;
  int sourceFailed = 0;
  const int copied = code == 0 ? CopyData(from, to, st, stop) : 0;
  if (copied != 0) {
    code = StopRequested(stop) ? ECANCELED : errno;
    sourceFailed = copied != kCopyWriteFailed && !WritingFailed(code);
  }
  // A file written to while it was read makes a copy of no version at all: the old copy stays,
  // and the next run finds the source later than it.
  struct stat after;
  if (code == 0 && fstat(from, &after) == 0 &&
      (after.st_size != st.st_size || after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
       after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)) {
    code = kFsChanged;
    sourceFailed = 1;
  }
  if (code == 0) code = SetCopyAttributes(target, MountFactsOf(from), to, from, st);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (code == 0 && futimens(to, times) != 0) code = errno;
  if (code == 0 && !RootsStillThere(source, target)) {
    code = kFsMoved;
    sourceFailed = 1;
  }
  if (code == 0 && !named) {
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
      code = linkError;
    } else if (LinkTemp(to, targetFolderFd, tempName) != 0) {
      code = errno;
    }
  }
  if (code != 0 && named && to >= 0) unlinkat(targetFolderFd, tempName.c_str(), 0);
  if (to >= 0) close(to);
  close(from);
  if (code != 0) return sourceFailed ? FsFail(error, code) : FsFailTarget(error, code);
  if (StopRequested(stop)) code = ECANCELED;
  if (code == 0 &&
      renameat(targetFolderFd, tempName.c_str(), targetFolderFd, entry.name.c_str()) != 0) {
    code = CreationError(errno, entry.name);
  }
  if (code != 0) {
    unlinkat(targetFolderFd, tempName.c_str(), 0);
    return FsFailTarget(error, code);
  }
  KeepWriteTime(target, targetFolderFd, entry.name.c_str(), st);
  return 0;
}

static int CopyLink(int sourceFolderFd, FsEntry& entry, FsFolder* source, FsFolder* target,
                    int targetFolderFd, FsError& error) {
  struct stat st;
  if (fstatat(sourceFolderFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? kFsCopyVanished : FsFail(error, errno);
  }
  if (!S_ISLNK(st.st_mode)) return kFsCopyVanished;
  entry.size = static_cast<int64_t>(st.st_size);
  std::vector<char> text(static_cast<size_t>(st.st_size) + 2);
  const ssize_t length = readlinkat(sourceFolderFd, entry.name.c_str(), text.data(), text.size());
  // A link that grew since its lstat is read again on the next run.
  if (length < 0) return FsFail(error, errno);
  if (static_cast<size_t>(length) >= text.size()) return FsFail(error, EAGAIN);
  text[static_cast<size_t>(length)] = '\0';
  std::string tempName;
  int made = 0;
  for (int attempt = 0; attempt < 100 && !made; ++attempt) {
    tempName = MakeTempName();
    if (symlinkat(text.data(), targetFolderFd, tempName.c_str()) == 0) {
      made = 1;
    } else if (errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
      // The kernel's FAT says EPERM, FUSE drivers of FAT and exFAT ENOSYS.
      return FsFailTarget(error, kFsNoLinks);
    } else if (errno != EEXIST) {
      return FsFailTarget(error, errno);
    }
  }
  if (!made) return FsFailTarget(error, EEXIST);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  int code = SetLinkOwner(target, SourceMountFacts(source), targetFolderFd, tempName.c_str(), st);
  if (code == 0 && !RootsStillThere(source, target)) code = kFsMoved;
  if (code == 0 &&
      (utimensat(targetFolderFd, tempName.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 ||
       renameat(targetFolderFd, tempName.c_str(), targetFolderFd, entry.name.c_str()) != 0)) {
    code = errno;
  }
  if (code != 0) {
    unlinkat(targetFolderFd, tempName.c_str(), 0);
    return code == kFsMoved ? FsFail(error, code) : FsFailTarget(error, code);
  }
  KeepWriteTime(target, targetFolderFd, entry.name.c_str(), st);
  return 0;
}

int FsCopy(FsFolder* source, FsEntry& entry, FsFolder* target, const JobStop& stop,
           FsError& error) {
  const int sourceFd = FolderFd(source, error);
  if (sourceFd < 0) return -1;
  const int targetFd = TargetFolderFd(target, error);
  if (targetFd < 0) return -1;
  if (entry.kind == FsKind::kFile) {
    const int result = CopyRegular(sourceFd, entry, source, target, targetFd, stop, error);
    if (result != kCopyAgainNamed) return result;
    return CopyRegular(sourceFd, entry, source, target, targetFd, stop, error);
  }
  if (entry.kind == FsKind::kLink)
    return CopyLink(sourceFd, entry, source, target, targetFd, error);
  return FsFail(error, EINVAL);
}

int FsCreateFolder(FsFolder* parent, const std::string& name, FsError& error) {
  const int fd = FolderFd(parent, error);
  if (fd < 0) return -1;
  return mkdirat(fd, name.c_str(), 0700) == 0 ? 0 : FsFail(error, CreationError(errno, name));
}

int CreationError(int error, const std::string& name) {
  if (name.find_first_of(":?*\\<>|\"") == std::string::npos) return error;
  // The kernel's FAT says EINVAL, FUSE drivers EPERM or ENOENT (the folder is open, so it exists).
  if (error == EINVAL || error == EPERM || error == ENOENT || error == EILSEQ)
    return kFsNameRefused;
  return error;
}

int FsRenameCase(FsFolder* folder, const std::string& from, const std::string& to, FsError& error) {
  const int fd = FolderFd(folder, error);
  if (fd < 0) return -1;
  struct stat before;
  if (fstatat(fd, from.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) return FsFail(error, errno);
  std::string temp;
  int moved = 0;
  for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
    temp = MakeTempName();
    if (renameat2(fd, from.c_str(), fd, temp.c_str(), RENAME_NOREPLACE) == 0) {
      moved = 1;
    } else if (errno == EINVAL || errno == ENOSYS) {
      // No RENAME_NOREPLACE here: a fresh temporary name is taken by nothing anyway.
      if (renameat(fd, from.c_str(), fd, temp.c_str()) != 0) return FsFail(error, errno);
      moved = 1;
    } else if (errno != EEXIST) {
      return FsFail(error, errno);
    }
  }
  if (!moved) return FsFail(error, EEXIST);
  if (renameat(fd, temp.c_str(), fd, to.c_str()) != 0) {
    const int code = errno;
    // Back under its old name; failing that, it keeps the temporary one, and the walk copies the
    // source's file again.
    renameat(fd, temp.c_str(), fd, from.c_str());
    KeepWriteTime(folder, fd, from.c_str(), before);
    return FsFail(error, code);
  }
  KeepWriteTime(folder, fd, to.c_str(), before);
  return 0;
}
