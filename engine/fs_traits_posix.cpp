#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/fs.h"
#include "engine/fs_folder_posix.h"

// Not in <linux/magic.h>: the in-kernel NTFS drivers, new and old.
static const long kNtfs3Magic = 0x7366746e;
static const long kNtfsMagic = 0x5346544e;

static char SwapCase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

static std::string SwapCaseOf(const std::string& name) {
  std::string swapped = name;
  std::transform(name.begin(), name.end(), swapped.begin(), SwapCase);
  return swapped;
}

// Answers whether the folder's file system folds case by looking up an entry it holds under the
// same name in other letters; nothing is written. 1 or 0, kFsCaseUnknown when no entry can tell.
static int FoldsCaseByLookup(FsFolder* folder, int fd) {
  std::vector<FsEntry> entries;
  FsError error;
  if (FsList(folder, 0, 0, entries, error) != 0) return kFsCaseUnknown;
  std::vector<std::string> names;
  for (const FsEntry& entry : entries) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string swapped = SwapCaseOf(name);
    if (swapped == name) continue;
    // Two entries whose names differ only in case: the file system tells them apart.
    if (std::binary_search(names.begin(), names.end(), swapped)) return 0;
    // A name the listing lacks that still leads to an entry is the file system folding it.
    struct stat st;
    if (fstatat(fd, swapped.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return 1;
    if (IsAbsenceError(errno)) return 0;
  }
  return kFsCaseUnknown;
}

// The same from one entry that the walk has just written, so it is there under this name: the
// name in other letters leads nowhere, or somewhere only where the disk folds.
static int FoldsCaseByName(FsFolder* folder, int fd, const std::string& name) {
  const std::string swapped = SwapCaseOf(name);
  if (swapped == name) return kFsCaseUnknown;
  struct stat st;
  if (fstatat(fd, swapped.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return IsAbsenceError(errno) ? 0 : kFsCaseUnknown;
  }
  // Found: unless the folder holds an entry of exactly that spelling besides.
  std::vector<FsEntry> entries;
  FsError error;
  if (FsList(folder, 0, 0, entries, error) != 0) return kFsCaseUnknown;
  for (const FsEntry& entry : entries) {
    if (entry.name == swapped) return 0;
  }
  return 1;
}

// The resolution the file system of the descriptor stores last-write times at, in nanoseconds,
// with the folding of names in *foldsCase; 0 when its type does not tell (FUSE, network).
static int64_t KnownTimeUnit(int fd, int* foldsCase) {
  struct statfs fs;
  *foldsCase = 1;
  if (fstatfs(fd, &fs) != 0) return 0;
  switch (static_cast<long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      *foldsCase = 0;
      return 1;
    case MSDOS_SUPER_MAGIC:
      return 2000000000;
    case EXFAT_SUPER_MAGIC:
      return 10000000;
    case kNtfs3Magic:
    case kNtfsMagic:
      *foldsCase = 0;
      return 100;
    default:
      return 0;
  }
}

FsTraits FsTraitsOf(FsFolder* folder) {
  FsTraits traits;
  const int fd = FolderFd(folder);
  traits.timeUnit = fd < 0 ? 0 : KnownTimeUnit(fd, &traits.foldsCase);
  // FUSE (NTFS, exFAT and FAT drivers alike), network and other file systems: the type tells
  // neither, and the names on the disk are asked; what a walk learns later stays with the root.
  if (fd >= 0 && traits.timeUnit == 0) {
    FsFolder* root = folder->root;
    if (root->foldsCase == kFsCaseUnknown) root->foldsCase = FoldsCaseByLookup(folder, fd);
    traits.foldsCase = root->foldsCase;
  }
  traits.exactLookups = traits.foldsCase == 0;
  TimesMaySlip(folder);
  traits.ownersLost = fd >= 0 && !StoresOwners(folder) && RunByRoot(folder);
  return traits;
}

int FsLearnCase(FsFolder* folder, const std::string& written) {
  FsFolder* root = folder->root;
  if (root->foldsCase != kFsCaseUnknown) return root->foldsCase;
  const int fd = FolderFd(folder);
  if (fd < 0) return kFsCaseUnknown;
  root->foldsCase =
      written.empty() ? FoldsCaseByLookup(folder, fd) : FoldsCaseByName(folder, fd, written);
  return root->foldsCase;
}

int TimesMaySlip(FsFolder* folder) {
  FsFolder* root = folder->root;
  if (root->timesMaySlip < 0) {
    const int fd = FolderFd(folder);
    int foldsCase = 0;
    root->timesMaySlip = fd < 0 || KnownTimeUnit(fd, &foldsCase) == 0 ? 1 : 0;
  }
  return root->timesMaySlip;
}

// File systems that keep each entry's owner, group and permission bits as POSIX defines them.
// Not in <linux/magic.h>: JFS, ZFS and bcachefs.
static int StoresOwnersByType(long type) {
  switch (type) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case REISERFS_SUPER_MAGIC:
    case 0x3153464a:  // JFS
    case NILFS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case 0x2fc12fc1:  // ZFS
    case 0xca451a4e:  // bcachefs
      return 1;
    default:
      return 0;
  }
}

int StoresOwners(FsFolder* folder) {
  FsFolder* root = folder->root;
  if (root->storesOwners < 0) {
    const int fd = FolderFd(folder);
    struct statfs fs;
    root->storesOwners =
        fd >= 0 && fstatfs(fd, &fs) == 0 && StoresOwnersByType(static_cast<long>(fs.f_type));
    root->runByRoot = geteuid() == 0;
  }
  return root->storesOwners;
}

int RunByRoot(FsFolder* folder) {
  StoresOwners(folder);
  return folder->root->runByRoot;
}

// 1 when the block device holding the file system seeks (a spinning disk), from what the kernel
// says of the device or, for a partition, of the disk it is on.
static int Rotational(dev_t device) {
  const std::string base =
      "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (const char* queue : {"/queue/rotational", "/../queue/rotational"}) {
    const int fd = open((base + queue).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char value = 0;
    const ssize_t got = read(fd, &value, 1);
    close(fd);
    if (got == 1) return value == '1';
  }
  return 0;
}

// The limit of one root's disk (see FsParallelism). Measured on a FUSE NTFS disk: more writers
// gain nothing (its driver writes one at a time), while two or more read faster than one. A disk
// that says it seeks keeps fewer requests in flight; virtual disks often say so wrongly, and on
// one such four threads still read a cold tree 2.2 x faster than one.
static int DiskParallelism(FsFolder* folder) {
  const int fd = FolderFd(folder);
  struct statfs fs;
  struct stat st;
  if (fd < 0 || fstatfs(fd, &fs) != 0 || fstat(fd, &st) != 0) return 1;
  if (static_cast<long>(fs.f_type) == FUSE_SUPER_MAGIC) return 2;
  return Rotational(st.st_dev) ? 4 : 0;
}

int FsParallelism(FsFolder* source, FsFolder* target) {
  const int fromSource = DiskParallelism(source);
  const int fromTarget = DiskParallelism(target);
  if (fromSource == 0) return fromTarget;
  return fromTarget == 0 ? fromSource : std::min(fromSource, fromTarget);
}
