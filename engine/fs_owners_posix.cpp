#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/fs.h"
#include "engine/fs_folder_posix.h"

// Owners and permission bits of copies. Root's copy of a user's setuid program must not become
// a setuid-root one, and a private folder must stay private: either the copy keeps the source's
// owner (root on a disk that stores owners, as `cp -a`), or it is the running user's and setuid
// and setgid, which would hand out that user's rights, go.

int KeepsOwners(FsFolder* folder) {
  return StoresOwners(folder) && RunByRoot(folder);
}

mode_t CopyMode(FsFolder* target, mode_t source, int isFolder) {
  if (KeepsOwners(target)) return source & 07777;
  mode_t mode = source & 01777;
  // A folder its own user may not write to could be neither updated nor pruned by later runs.
  if (isFolder && !RunByRoot(target)) mode |= S_IRWXU;
  return mode;
}

int SetCopyAttributes(FsFolder* target, int fd, const struct stat& source) {
  // The owner first: a change of owner clears setuid and setgid.
  if (KeepsOwners(target) && fchown(fd, source.st_uid, source.st_gid) != 0) return errno;
  // A disk that stores no bits takes the call or refuses it; either way the copy is as good.
  if (fchmod(fd, CopyMode(target, source.st_mode, 0)) != 0 && StoresOwners(target)) return errno;
  return 0;
}

// Opens the entry itself (never what a link names) and checks that it is of the kind expected and
// has no other name: the owner of a file reached through a second name, or of a link another
// user put in its place, is never changed. The descriptor, -1 with errno, or kFsCopyAgain.
static int OpenOwnEntry(int folderFd, const char* name, mode_t kind, struct stat& st) {
  const int fd = openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if ((st.st_mode & S_IFMT) != kind || st.st_nlink != 1) {
    close(fd);
    return kFsCopyAgain;
  }
  return fd;
}

// Gives the entry open as `fd` (O_PATH) the owner and, for a file, the bits; 0 or an errno.
static int ChangeEntry(int fd, const struct stat& st, int owned, uid_t owner, gid_t group,
                       int setMode, mode_t mode) {
  if (owned && (st.st_uid != owner || st.st_gid != group) &&
      fchownat(fd, "", owner, group, AT_EMPTY_PATH) != 0) {
    return errno;
  }
  if (!setMode) return 0;
  // No fchmod on an O_PATH descriptor: its /proc name leads to the very file it holds.
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  return chmod(procPath, mode) == 0 ? 0 : errno;
}

int SetLinkOwner(FsFolder* target, int folderFd, const char* name, const struct stat& source) {
  if (!KeepsOwners(target)) return 0;
  struct stat st;
  const int fd = OpenOwnEntry(folderFd, name, S_IFLNK, st);
  if (fd == kFsCopyAgain) return EAGAIN;
  if (fd < 0) return errno;
  const int error = ChangeEntry(fd, st, 1, source.st_uid, source.st_gid, 0, 0);
  close(fd);
  return error;
}

int FsAttributesMatch(FsFolder* target, const FsEntry& entry, const FsEntry& counterpart) {
  if (entry.kind != counterpart.kind || !StoresOwners(target)) return 1;
  if (KeepsOwners(target) &&
      (counterpart.owner != entry.owner || counterpart.group != entry.group)) {
    return 0;
  }
  // A link's own bits mean nothing.
  return entry.kind == FsKind::kLink ||
         (counterpart.mode & 07777) == CopyMode(target, entry.mode, 0);
}

int FsMatchAttributes(FsFolder* source, const FsEntry& entry, FsFolder* target) {
  const int folderFd = FolderFd(target);
  if (folderFd < 0) return -1;
  if (entry.kind != FsKind::kFile && entry.kind != FsKind::kLink) return 0;
  if (!RootsStillThere(source, target)) return FsFail(kFsMoved);
  const int isFile = entry.kind == FsKind::kFile;
  struct stat st;
  const int fd = OpenOwnEntry(folderFd, entry.name.c_str(), isFile ? S_IFREG : S_IFLNK, st);
  if (fd == kFsCopyAgain) return kFsCopyAgain;
  if (fd < 0) return FsFail(errno);
  // A change of owner clears setuid and setgid, so a file's bits are set after it in any case.
  const int error = ChangeEntry(fd, st, KeepsOwners(target), entry.owner, entry.group, isFile,
                                CopyMode(target, entry.mode, 0));
  close(fd);
  return error == 0 ? 0 : FsFail(error);
}

int FsMatchFolder(FsFolder* source, FsFolder* target, int created) {
  if (!created && !StoresOwners(target)) return 0;
  const int sourceFd = FolderFd(source);
  const int targetFd = FolderFd(target);
  if (sourceFd < 0 || targetFd < 0) return -1;
  struct stat from, to;
  if (fstat(sourceFd, &from) != 0 || fstat(targetFd, &to) != 0) return FsFail(errno);
  const mode_t mode = CopyMode(target, from.st_mode, 1);
  const int owner = KeepsOwners(target) && (to.st_uid != from.st_uid || to.st_gid != from.st_gid);
  if (!owner && (to.st_mode & 07777) == mode) return 0;
  if (!RootsStillThere(source, target)) return FsFail(kFsMoved);
  if (owner && fchown(targetFd, from.st_uid, from.st_gid) != 0) return FsFail(errno);
  if (fchmod(targetFd, mode) != 0 && StoresOwners(target)) return FsFail(errno);
  return 0;
}
