#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/fs.h"
#include "engine/fs_folder_posix.h"

// Between two looks at the stop flag: small enough to stop within a fraction of a second.
static const size_t kChunk = 8u << 20;
static const size_t kBufferSize = 1u << 20;

// Creates a named temporary in the folder, exclusively; its name goes to `name`.
static int CreateNamedTemp(int folderFd, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = MakeTempName();
    const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Copies the bytes from `begin` up to `end` (or to the end of the file for a negative `end`) with
// plain reads and writes at the same offsets; 0, or -1 on an error or a stop.
static int CopyRange(int from, int to, off_t begin, off_t end, const JobStop& stop) {
  thread_local std::vector<char> buffer(kBufferSize);
  size_t sinceCheck = 0;
  for (off_t at = begin; end < 0 || at < end;) {
    if (sinceCheck >= kChunk) {
      if (StopRequested(stop)) return -1;
      sinceCheck = 0;
    }
    size_t want = buffer.size();
    if (end >= 0) want = static_cast<size_t>(std::min<off_t>(end - at, static_cast<off_t>(want)));
    const ssize_t got = pread(from, buffer.data(), want, at);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    for (ssize_t written = 0; written < got;) {
      const ssize_t put =
          pwrite(to, buffer.data() + written, static_cast<size_t>(got - written), at + written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      written += put;
    }
    at += got;
    sinceCheck += static_cast<size_t>(got);
  }
  return 0;
}

// 1 for the errors of a kernel copy that is not offered between two files, where plain reads and
// writes must do the work instead.
static int KernelCopyRefused(int error) {
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
         error == EBADF;
}

// Copies all of `from` into `to`, the kernel's copy first; 0, or -1 on an error or a stop.
// The size known from fstat saves the call that would only report the end; a file that grew
// meanwhile is later than its copy and is copied again on the next run.
static int CopyDense(int from, int to, off_t size, const JobStop& stop) {
  for (off_t copied = 0; copied < size;) {
    if (StopRequested(stop)) return -1;
    const ssize_t got = copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
    if (got == 0) return 0;
    if (got < 0)
      return copied == 0 && KernelCopyRefused(errno) ? CopyRange(from, to, 0, -1, stop) : -1;
    copied += got;
  }
  return 0;
}

// Copies the data runs of a file with holes one by one and leaves the holes unwritten, so the
// copy takes no more blocks than its source. 0, -1 on an error or a stop, or 1 when the file
// system cannot tell data from holes (nothing has been written then).
static int CopySparse(int from, int to, off_t size, const JobStop& stop) {
  for (off_t at = 0; at < size;) {
    if (StopRequested(stop)) return -1;
    const off_t data = lseek(from, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) return at == 0 && (errno == EINVAL || errno == EOPNOTSUPP) ? 1 : -1;
    const off_t hole = lseek(from, data, SEEK_HOLE);
    if (hole < 0) return -1;
    for (off_t in = data, out = data; in < hole;) {
      if (StopRequested(stop)) return -1;
      const size_t want = static_cast<size_t>(std::min<off_t>(hole - in, kChunk));
      const ssize_t got = copy_file_range(from, &in, to, &out, want, 0);
      if (got < 0 && in == data && KernelCopyRefused(errno)) {
        if (CopyRange(from, to, data, hole, stop) != 0) return -1;
        break;
      }
      if (got < 0) return -1;
      if (got == 0) return 0;  // the file shrank meanwhile: it is later than its copy
    }
    at = hole;
  }
  // The trailing hole: the length without writing its blocks.
  return ftruncate(to, size) == 0 ? 0 : -1;
}

// Copies all of `from` into `to`, keeping the holes of a file that has any; 0, or -1.
static int CopyData(int from, int to, const struct stat& st, const JobStop& stop) {
  // Fewer blocks than bytes is the mark of holes; a dense file takes the straight path.
  if (st.st_blocks * 512 < st.st_size) {
    const int sparse = CopySparse(from, to, st.st_size, stop);
    if (sparse <= 0) return sparse;
  }
  return CopyDense(from, to, st.st_size, stop);
}

// Sets the last-write time of a copy in place once more where the file system may have changed
// it on the way.
static void KeepCopyTime(FsFolder* target, int folderFd, const char* name,
                         const struct stat& source) {
  if (!TimesMaySlip(target)) return;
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

static int CopyRegular(int sourceFolderFd, const FsEntry& entry, FsFolder* source, FsFolder* target,
                       int targetFolderFd, const JobStop& stop) {
  const int from =
      openat(sourceFolderFd, entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (from < 0) return errno == ENOENT ? kFsCopyVanished : FsFail(errno);
  struct stat st;
  const int statError = fstat(from, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (statError != 0) {
    close(from);
    return FsFail(statError);
  }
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
  if (error == 0) error = SetCopyAttributes(target, to, st);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (error == 0 && futimens(to, times) != 0) error = errno;
  if (error == 0 && !RootsStillThere(source, target)) error = kFsMoved;
  if (error == 0 && !named) {
    // A complete file under the final name in one step where the target had none.
    if (LinkFile(to, targetFolderFd, entry.name.c_str()) == 0) {
      close(to);
      close(from);
      KeepCopyTime(target, targetFolderFd, entry.name.c_str(), st);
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
  KeepCopyTime(target, targetFolderFd, entry.name.c_str(), st);
  return 0;
}

static int CopyLink(int sourceFolderFd, const FsEntry& entry, FsFolder* source, FsFolder* target,
                    int targetFolderFd) {
  struct stat st;
  if (fstatat(sourceFolderFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? kFsCopyVanished : FsFail(errno);
  }
  if (!S_ISLNK(st.st_mode)) return FsFail(EINVAL);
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
    } else if (errno != EEXIST) {
      return FsFail(errno);
    }
  }
  if (!made) return FsFail(EEXIST);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  int error = SetLinkOwner(target, targetFolderFd, tempName.c_str(), st);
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
  KeepCopyTime(target, targetFolderFd, entry.name.c_str(), st);
  return 0;
}

int FsCopy(FsFolder* source, const FsEntry& entry, FsFolder* target, const JobStop& stop) {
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
