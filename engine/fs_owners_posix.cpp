#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/fs.h"
#include "engine/fs_folder_posix.h"
#include "engine/mount_facts_posix.h"
#include "engine/xattrs_posix.h"

// Owners and permission bits of copies. Root's copy of a user's setuid program must not become
// a setuid-root one, and a private folder must stay private: either the copy keeps the source's
// owner (root on a disk that stores owners, as `cp -a`), or it is the running user's and setuid
// and setgid, which would hand out that user's rights, go. An entry already in the backup, in a
// folder that someone else may write, is never handed to another owner nor opened wider in
// place: that someone may have moved it there from under another name.

int KeepsOwners(FsFolder* folder) {
  return StoresOwners(folder) && RunByRoot(folder);
}

int SourceMountFacts(FsFolder* source) {
  if (source->mountFacts < 0) {
    const int fd = FolderFd(source);
    source->mountFacts = fd < 0 ? 0 : MountFactsOf(fd);
  }
  return source->mountFacts;
}

static int KeepsOwnersFrom(FsFolder* target, int facts) {
  return KeepsOwners(target) && !(facts & kMountForeignFuse);
}

mode_t CopyMode(FsFolder* target, int facts, mode_t source, int isFolder) {
  if (KeepsOwnersFrom(target, facts) && !(facts & kMountNoSuid)) return source & 07777;
  mode_t mode = source & 01777;
  // A folder its own user may not write to could be neither updated nor pruned by later runs.
  if (isFolder && !RunByRoot(target)) mode |= S_IRWXU;
  return mode;
}

int XattrScopeFor(FsFolder* target, int facts) {
  if (!RunByRoot(target) || (facts & kMountForeignFuse)) return kXattrsUser;
  return kXattrsSecurity | ((facts & kMountNoSuid) ? kXattrsNoCaps : 0);
}

// The mode with the group bits of the source's access ACL where the copy could not take that ACL:
// its mode's group bits are the ACL's mask, which may grant the group more than it has.
static mode_t WithAclGroup(mode_t mode, int aclGroup) {
  if (aclGroup < 0) return mode;
  return (mode & ~static_cast<mode_t>(S_IRWXG)) | (static_cast<mode_t>(aclGroup) << 3);
}

int SetCopyAttributes(FsFolder* target, int facts, int fd, int sourceFd,
                      const struct stat& source) {
  // The owner first: a change of owner clears setuid and setgid.
  if (KeepsOwnersFrom(target, facts) && fchown(fd, source.st_uid, source.st_gid) != 0) return errno;
  Xattrs attributes;
  const int scope = XattrScopeFor(target, facts);
  int aclGroup = -1;
  int error = ReadXattrs(sourceFd, scope, attributes);
  if (error == 0 && !attributes.empty()) error = WriteXattrs(fd, scope, attributes, &aclGroup);
  if (error != 0) return error;
  // A disk that stores no bits takes the call or refuses it; either way the copy is as good.
  const mode_t mode = WithAclGroup(CopyMode(target, facts, source.st_mode, 0), aclGroup);
  if (fchmod(fd, mode) != 0 && StoresOwners(target)) return errno;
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

int SetLinkOwner(FsFolder* target, int facts, int folderFd, const char* name,
                 const struct stat& source) {
  if (!KeepsOwnersFrom(target, facts)) return 0;
  struct stat st;
  const int fd = OpenOwnEntry(folderFd, name, S_IFLNK, st);
  if (fd == kFsCopyAgain) return EAGAIN;
  if (fd < 0) return errno;
  const int error = fchownat(fd, "", source.st_uid, source.st_gid, AT_EMPTY_PATH) == 0 ? 0 : errno;
  close(fd);
  return error;
}

// 1 when an entry of this status must have its bits changed from `have` to `want` by a fresh
// copy: the change opens it to someone it was closed to, and its owner is root, who alone could
// have made it so narrow (an owner may open their own entry as they please).
static int WidensRootsEntry(const struct stat& st, mode_t want) {
  const mode_t have = st.st_mode & 07777;
  return (want & ~have) != 0 && st.st_uid == 0 && geteuid() == 0;
}

// The entry's change time is before its copy's: its attributes can't have changed since then.
static int ChangedSinceCopied(const FsEntry& entry, const FsEntry& counterpart) {
  if (entry.changed.seconds != counterpart.changed.seconds)
    return entry.changed.seconds > counterpart.changed.seconds;
  return entry.changed.nanos >= counterpart.changed.nanos;
}

int FsAttributesMatch(FsFolder* source, FsFolder* target, const FsEntry& entry,
                      const FsEntry& counterpart) {
  if (entry.kind != counterpart.kind || !StoresOwners(target)) return 1;
  const int facts = SourceMountFacts(source);
  if (KeepsOwnersFrom(target, facts) &&
      (counterpart.owner != entry.owner || counterpart.group != entry.group)) {
    return 0;
  }
  // A source whose status changed since its copy was made may have other attributes now.
  if (entry.kind == FsKind::kFile && ChangedSinceCopied(entry, counterpart)) return 0;
  // A link's own bits mean nothing.
  return entry.kind == FsKind::kLink ||
         (counterpart.mode & 07777) == CopyMode(target, facts, entry.mode, 0);
}

// Gives the link `name` its source's owner, where copies keep owners; 0, -1 or kFsCopyAgain.
static int HealLink(const FsEntry& entry, int folderFd, FsError& error) {
  struct stat st;
  const int fd = OpenOwnEntry(folderFd, entry.name.c_str(), S_IFLNK, st);
  if (fd < 0 || fd == kFsCopyAgain) {
    return fd == kFsCopyAgain ? kFsCopyAgain : FsFailTarget(error, errno);
  }
  const int code = (st.st_uid == entry.owner && st.st_gid == entry.group) ||
                           fchownat(fd, "", entry.owner, entry.group, AT_EMPTY_PATH) == 0
                       ? 0
                       : errno;
  close(fd);
  return code == 0 ? 0 : FsFailTarget(error, code);
}

// Heals a file open as `fd` (O_PATH, one name, of the entry's kind) in place where that
// gives nobody more than before, else asks for a fresh copy. 0, -1, or kFsCopyAgain.
static int HealEntry(FsFolder* source, const FsEntry& entry, FsFolder* target, int fd,
                     const struct stat& st, FsError& error) {
  const int facts = SourceMountFacts(source);
  const int inPlace = NobodyElseWrites(target);
  const int owned =
      KeepsOwnersFrom(target, facts) && (st.st_uid != entry.owner || st.st_gid != entry.group);
  if (owned && !inPlace) return kFsCopyAgain;
  const int sourceFolderFd = FolderFd(source, error);
  if (sourceFolderFd < 0) return -1;
  const int sourceFd = openat(sourceFolderFd, entry.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (sourceFd < 0) return errno == ENOENT ? 0 : FsFail(error, errno);
  Xattrs attributes;
  const int scope = XattrScopeFor(target, facts);
  int code = ReadXattrs(sourceFd, scope, attributes);
  close(sourceFd);
  if (code != 0) return FsFail(error, code);
  const int xattrsMatch = XattrsMatch(fd, scope, attributes);
  if (!inPlace && !xattrsMatch) return kFsCopyAgain;
  const mode_t mode =
      WithAclGroup(CopyMode(target, facts, entry.mode, 0), AclGroupWhereDropped(fd, attributes));
  if (!inPlace && WidensRootsEntry(st, mode)) return kFsCopyAgain;
  if (owned && fchownat(fd, "", entry.owner, entry.group, AT_EMPTY_PATH) != 0) {
    return FsFailTarget(error, errno);
  }
  int aclGroup = -1;
  if (!xattrsMatch) code = WriteXattrs(fd, scope, attributes, &aclGroup);
  if (code != 0) return FsFailTarget(error, code);
  // A change of owner clears setuid and setgid: the bits go after it in any case.
  if (!owned && (st.st_mode & 07777) == mode) return 0;
  // No fchmod on an O_PATH descriptor: its /proc name leads to the very file it holds.
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
  return chmod(procPath, mode) == 0 ? 0 : FsFailTarget(error, errno);
}

int FsMatchAttributes(FsFolder* source, const FsEntry& entry, FsFolder* target, FsError& error) {
  const int folderFd = TargetFolderFd(target, error);
  if (folderFd < 0) return -1;
  if (entry.kind != FsKind::kFile && entry.kind != FsKind::kLink) return 0;
  if (!RootsStillThere(source, target)) return FsFail(error, kFsMoved);
  const int isFile = entry.kind == FsKind::kFile;
  // A link's owner changes only where nobody else could have put it: else it is made afresh.
  if (!isFile) return NobodyElseWrites(target) ? HealLink(entry, folderFd, error) : kFsCopyAgain;
  struct stat st;
  const int fd = OpenOwnEntry(folderFd, entry.name.c_str(), S_IFREG, st);
  if (fd == kFsCopyAgain) return kFsCopyAgain;
  if (fd < 0) return FsFailTarget(error, errno);
  const int result = HealEntry(source, entry, target, fd, st, error);
  close(fd);
  return result;
}

// 1 when the folder open as `fd` holds nothing but "." and "..".
static int FolderEmpty(int fd) {
  const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return 0;
  DIR* listing = fdopendir(listFd);
  if (listing == nullptr) {
    close(listFd);
    return 0;
  }
  int empty = 1;
  while (const struct dirent* item = readdir(listing)) {
    if (!IsDotName(item->d_name)) {
      empty = 0;
      break;
    }
  }
  closedir(listing);
  return empty;
}

int FsMatchFolder(FsFolder* source, FsFolder* target, int created, FsError& error) {
  if (!created && !StoresOwners(target)) return 0;
  const int sourceFd = FolderFd(source, error);
  if (sourceFd < 0) return -1;
  const int targetFd = TargetFolderFd(target, error);
  if (targetFd < 0) return -1;
  struct stat from, to;
  if (fstat(sourceFd, &from) != 0) return FsFail(error, errno);
  if (fstat(targetFd, &to) != 0) return FsFailTarget(error, errno);
  const int facts = SourceMountFacts(source);
  const int scope = XattrScopeFor(target, facts);
  Xattrs attributes;
  mode_t mode = CopyMode(target, facts, from.st_mode, 1);
  // Only a folder whose status changed since its copy's may have other attributes now; one whose
  // bits differ may have them from an ACL its copy's disk does not keep.
  const int readAttributes =
      created || (to.st_mode & 07777) != mode || from.st_ctim.tv_sec > to.st_ctim.tv_sec ||
      (from.st_ctim.tv_sec == to.st_ctim.tv_sec && from.st_ctim.tv_nsec >= to.st_ctim.tv_nsec);
  if (readAttributes) {
    if (const int code = ReadXattrs(sourceFd, scope, attributes); code != 0) {
      return FsFail(error, code);
    }
    if (!created) mode = WithAclGroup(mode, AclGroupWhereDropped(targetFd, attributes));
  }
  const int xattrsDiffer = readAttributes && !XattrsMatch(targetFd, scope, attributes);
  const int owner =
      KeepsOwnersFrom(target, facts) && (to.st_uid != from.st_uid || to.st_gid != from.st_gid);
  if (!owner && !xattrsDiffer && (to.st_mode & 07777) == mode) return 0;
  // Handing a folder to another owner, or opening it wider, would hand over what it holds: only
  // an empty one is as good as a fresh one.
  const int grants = owner || WidensRootsEntry(to, mode) || (xattrsDiffer && to.st_uid == 0);
  if (!created && grants && !NobodyElseWritesParent(target) && !FolderEmpty(targetFd)) {
    // Narrowed all the same: closing it to those the source's folder is closed to gives nothing.
    const mode_t narrowed = to.st_mode & mode & 07777;
    if (narrowed != (to.st_mode & 07777) && RootsStillThere(source, target))
      fchmod(targetFd, narrowed);
    return FsFailTarget(error, kFsFolderKept);
  }
  if (!RootsStillThere(source, target)) return FsFail(error, kFsMoved);
  if (owner && fchown(targetFd, from.st_uid, from.st_gid) != 0) return FsFailTarget(error, errno);
  int aclGroup = -1;
  if (xattrsDiffer) {
    if (const int code = WriteXattrs(targetFd, scope, attributes, &aclGroup); code != 0)
      return FsFailTarget(error, code);
  }
  if (fchmod(targetFd, WithAclGroup(mode, aclGroup)) != 0 && StoresOwners(target))
    return FsFailTarget(error, errno);
  return 0;
}
