// Listings and lookups: what a folder holds, and one entry's status, from the kernel's own
// records (getdents64, fstatat) without a DIR stream per folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/fs.h"
#include "engine/fs_folder_posix.h"

static FsKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return FsKind::kFolder;
  if (S_ISREG(mode)) return FsKind::kFile;
  if (S_ISLNK(mode)) return FsKind::kLink;
  return FsKind::kOther;
}

FsTime TimeOf(const struct timespec& time) {
  FsTime result;
  result.seconds = static_cast<int64_t>(time.tv_sec);
  result.nanos = static_cast<int32_t>(time.tv_nsec);
  return result;
}

static void FillStatus(FsEntry& entry, const struct stat& st) {
  entry.kind = KindOfMode(st.st_mode);
  entry.time = TimeOf(st.st_mtim);
  entry.owner = st.st_uid;
  entry.group = st.st_gid;
  entry.mode = st.st_mode;
  entry.size = static_cast<int64_t>(st.st_size);
  entry.changed = TimeOf(st.st_ctim);
  entry.statusRead = 1;
}

// The kind a listing's type byte tells; false for a file system that leaves it unknown.
static bool KindOfDirent(unsigned char type, FsKind* kind) {
  switch (type) {
    case DT_DIR:
      *kind = FsKind::kFolder;
      return true;
    case DT_REG:
      *kind = FsKind::kFile;
      return true;
    case DT_LNK:
      *kind = FsKind::kLink;
      return true;
    case DT_UNKNOWN:
      return false;
    default:
      *kind = FsKind::kOther;
      return true;
  }
}

// Reads the listing of an open folder with getdents64 into a reused buffer: no DIR allocation
// and no second descriptor per folder. `rewind` when the descriptor was read before.
static int ReadListing(int fd, int rewind, int fileTimes, std::vector<FsEntry>& entries,
                       FsError& error) {
  thread_local std::vector<char> buffer(64 * 1024);
  if (rewind && lseek(fd, 0, SEEK_SET) != 0) return FsFail(error, errno);
  int result = 0;
  for (;;) {
    const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got == 0) return result;
    if (got < 0) return FsFail(error, errno);
    for (ssize_t at = 0; at < got;) {
      const struct dirent64* d = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
      at += d->d_reclen;
      entries.emplace_back();
      FsEntry& entry = entries.back();
      entry.name = d->d_name;
      const bool known = KindOfDirent(d->d_type, &entry.kind);
      entry.time = FsTime();
      entry.size = 0;
      entry.statusRead = 0;
      if (!known || (fileTimes && entry.kind != FsKind::kFolder)) {
        struct stat st;
        if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
          // Gone since the listing was read, or unreadable: judge nothing by it. An unreadable
          // one makes the listing incomplete, which the caller hears of.
          if (!IsAbsenceError(errno)) result = FsFail(error, errno);
          entries.pop_back();
          continue;
        }
        FillStatus(entry, st);
      }
    }
  }
}

int FsList(FsFolder* folder, int trimmed, int fileTimes, std::vector<FsEntry>& entries,
           FsError& error) {
  entries.clear();
  const int fd = FolderFd(folder, error);
  if (fd < 0) return -1;
  if (trimmed && FsTrimChangesListing(folder)) {
    // The folder the job started with, never what the path leads to by now.
    if (folder->trimmedFd < 0) {
      error = folder->trimmedError;
      return -1;
    }
    return ReadListing(folder->trimmedFd, 1, fileTimes, entries, error);
  }
  const int rewind = fd == folder->listedFd;
  folder->listedFd = fd;
  return ReadListing(fd, rewind, fileTimes, entries, error);
}

FsAnswer FsLookup(FsFolder* folder, const std::string& name, FsEntry& entry, FsError& error) {
  const int fd = FolderFd(folder, error);
  if (fd < 0) return FsAnswer::kFailed;
  struct stat st;
  if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (IsAbsenceError(errno)) return FsAnswer::kAbsent;
    FsFail(error, errno);
    return FsAnswer::kFailed;
  }
  entry.name = name;
  FillStatus(entry, st);
  return FsAnswer::kFound;
}
