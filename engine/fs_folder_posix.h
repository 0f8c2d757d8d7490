#pragma once
// The POSIX side of an open folder: a descriptor that may be closed while the walk is deeper
// down (to bound the number held open) and reopened, checked by device and inode, when needed.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "engine/fs.h"

struct FsFolder {
  // The folder above in the same thread's walk; null for a root and a folder handed over
  // (FsHandOver), which stand on their own: the walk never reopens one above them.
  FsFolder* parent = nullptr;
  FsFolder* root = nullptr;  // the job's, open and unchanged while any walk runs
  std::string name;          // name in the parent; for a root, the path it was opened with
  int depth = 0;             // levels below the root
  // Of a folder handed over: its path relative to the root, and its own descriptor of the parent,
  // so that its path is named and whether it is still where it was asked without the other walk's.
  std::string relative;
  int parentFd = -1;
  int fd = -1;
  // Of a root whose path has blanks at either end: the folder of the trimmed path, opened with it
  // for the listings that go by the trimmed text; -1 with the reason in trimmedError.
  int trimmedFd = -1;
  FsError trimmedError;
  // Which folder the descriptor is, recorded once it is needed (see Identify in fs_posix.cpp).
  dev_t dev = 0;
  ino_t ino = 0;
  int identified = 0;
  int failed = 0;  // could not be reopened as the same folder: every use fails
  // The descriptor whose position a listing moved; any other one starts at the beginning.
  int listedFd = -1;
  // Of a root: 1 when its file system may change a file's last-write time behind the walk's
  // back, -1 until asked (see TimesMaySlip).
  int timesMaySlip = -1;
  // Of a root: 1 when its file system stores owners and permission bits, -1 until asked (see
  // StoresOwners); with it, whether root runs the job.
  int storesOwners = -1;
  int runByRoot = 0;
  // Of a root on a disk whose type does not tell: whether it folds case, as learned so far (see
  // FsLearnCase).
  int foldsCase = kFsCaseUnknown;
  // Of a source folder: what its mount lets copies keep (kMountNoSuid...), -1 until asked.
  int mountFacts = -1;
};

// The folder's descriptor, reopened if it was closed; -1 with the error when that fails.
int FolderFd(FsFolder* folder, FsError& error);
// The same for a query whose failure only means no answer.
int FolderFd(FsFolder* folder);
// The same for the target's folder of an operation on both roots: a failure is the target's.
int TargetFolderFd(FsFolder* target, FsError& error);

// Fills the error from an errno or one of the kFs* codes below; returns -1. kFsMoved stands for
// a folder that could not be reopened as the one the walk had open.
const int kFsMoved = -2;
// Stands for a root refused because a link on its path belongs to another user.
const int kFsLinkRefused = -4;
int FsFail(FsError& error, int code);
// The same for a failure of the target's, in an operation on both roots.
int FsFailTarget(FsError& error, int code);

// The error an errno or one of the kFs* codes stands for.
FsError FsErrorOf(int code);

// 1 when the folder's file system may change a copy's last-write time on its way into place (a
// FUSE FAT driver stamps the current time on a rename) and a stat right after may not show it yet
// (FUSE caches attributes): every copy then sets its time once more. Asked once per root.
int TimesMaySlip(FsFolder* folder);

// 1 when the folder's file system stores owners and permission bits (ext4, xfs, btrfs and the
// like; not FAT, exFAT, nor NTFS through FUSE, nor one whose type does not tell). Asked once per
// root.
int StoresOwners(FsFolder* folder);

// 1 when copies into the folder keep their source's owner: root runs the job and the disk stores
// owners.
int KeepsOwners(FsFolder* folder);

// 1 when root runs the job of the folder's root (asked once, with StoresOwners).
int RunByRoot(FsFolder* folder);

// What the mount of the source folder lets copies keep (see mount_facts_posix.h); asked once.
int SourceMountFacts(FsFolder* source);

// The permission bits a copy into the target folder gets for a source entry of this mode, on a
// source mount with these facts.
mode_t CopyMode(FsFolder* target, int facts, mode_t source, int isFolder);

// Which extended attributes copies into the target take from a source mount with these facts.
int XattrScopeFor(FsFolder* target, int facts);

// Gives a copy, open as `fd` and not yet under its name, its owner, bits and extended attributes,
// from its source open as `sourceFd`: 0, or an errno.
int SetCopyAttributes(FsFolder* target, int facts, int fd, int sourceFd, const struct stat& source);

// Gives the link `name` of the folder the owner of its source where copies keep owners: 0, or an
// errno.
int SetLinkOwner(FsFolder* target, int facts, int folderFd, const char* name,
                 const struct stat& source);

// 1 when nobody but root and the running user may write the folder (or the parent of the folder),
// so nobody else can have moved an entry into it: what stands there is where the job put it.
int NobodyElseWrites(FsFolder* folder);
int NobodyElseWritesParent(FsFolder* folder);

// 1 while both roots still lead to the folders the job opened (see FsRootInPlace).
int RootsStillThere(FsFolder* source, FsFolder* target);

// Stands for a folder of the backup whose owner or bits can't be brought in line in place (it
// would hand what it holds to someone) and that is not empty.
const int kFsFolderKept = -5;

// Stands for a file that changed while it was copied: its copy is dropped.
const int kFsChanged = -6;

// Stands for a FUSE mount of another user's that a job run by root does not enter.
const int kFsForeignMount = -7;

// Stands for a name the file system does not take (FAT and exFAT refuse some characters).
const int kFsNameRefused = -3;

// Stands for a link the target's disk cannot hold (FAT, exFAT): the link is passed over.
const int kFsNoLinks = -8;

// The error to record when creating the entry `name` failed with errno `error`: kFsNameRefused
// when the name holds a character such disks refuse and the answer fits that refusal.
int CreationError(int error, const std::string& name);

// 1 when the errno of a failed lookup means the entry is really absent (not a failed query).
int IsAbsenceError(int error);

// A last-write time from a stat record's.
FsTime TimeOf(const struct timespec& time);
