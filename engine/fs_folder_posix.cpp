// Open folders: a descriptor per folder, opened by name below its parent, closed beyond a window
// and reopened (checked to be the same folder) when the walk needs it again.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/fs.h"
#include "engine/fs_folder_posix.h"
#include "engine/mount_facts_posix.h"
#include "engine/paths.h"
#include "engine/trusted_path_posix.h"

// Descriptors a chain of open folders keeps; deeper walks close the ancestors beyond it. Fewer
// where the process may hold few (see FsFitDescriptors).
static const int kMostOpenPerChain = 24;
static std::atomic<int> openPerChain{kMostOpenPerChain};
// Besides its two chains, a thread holds at most: the copy's two files, a listing, a handed-over
// pair's two parents, and a short-lived probe or two.
static const int kOpenPerThreadBesides = 8;
// Kept free for the rest of the process: the lock, the record, the terminal, a window.
static const int kOpenForTheProcess = 16;
static const int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

FsError FsErrorOf(int code) {
  static const struct {
    int code;
    FailureKind kind;
  } kOwn[] = {{kFsMoved, FailureKind::kMoved},
              {kFsLinkRefused, FailureKind::kLinkRefused},
              {kFsForeignMount, FailureKind::kForeignMount},
              {kFsChanged, FailureKind::kChanged},
              {kFsFolderKept, FailureKind::kFolderKept},
              {kFsNoLinks, FailureKind::kNoLinks},
              {kFsNameRefused, FailureKind::kNameRefused}};
  for (const auto& own : kOwn) {
    if (code == own.code) return FsError{own.kind, 0};
  }
  return FsError{FailureKind::kSystem, code};
}

int FsFail(FsError& error, int code) {
  error = FsErrorOf(code);
  return -1;
}

int FsFailTarget(FsError& error, int code) {
  FsFail(error, code);
  error.side = FailureSide::kTarget;
  return -1;
}

int FsIsDiskFull(const FsError& error) {
  return error.kind == FailureKind::kSystem && (error.code == ENOSPC || error.code == EDQUOT);
}

int IsAbsenceError(int error) {
  return error == ENOENT || error == ENOTDIR;
}

static int SameFolder(int fd, const FsFolder* folder) {
  struct stat st;
  if (!folder->identified || fstat(fd, &st) != 0) return 0;
  return S_ISDIR(st.st_mode) && st.st_dev == folder->dev && st.st_ino == folder->ino;
}

static void Record(FsFolder* folder, const struct stat& st) {
  folder->dev = st.st_dev;
  folder->ino = st.st_ino;
  folder->identified = 1;
}

// Records which folder the open descriptor is. Only a descriptor about to be closed (to be
// checked when reopened) or a folder asked whether it is still there needs it, so most folders
// of a walk never pay for the fstat.
static int Identify(FsFolder* folder) {
  if (folder->identified) return 1;
  struct stat st;
  if (folder->fd < 0 || fstat(folder->fd, &st) != 0) return 0;
  Record(folder, st);
  return 1;
}

// Opens a root's folder by its path text: 0 or a descriptor, -1 after FsFail. Run by root, a job
// follows no link of another user's on the way: that user could point it anywhere.
static int OpenRootPath(const std::string& path, FsError& error) {
  int pathFd = -1;
  const int resolved = OpenTrustedPath(path, geteuid() == 0 ? kTrustOwnLinks : 0, &pathFd);
  if (resolved == kPathUntrusted) return FsFail(error, kFsLinkRefused);
  if (resolved != 0) return FsFail(error, errno);
  // The folder the path was judged to lead to, now open for listing.
  const int fd = openat(pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int openError = errno;
  close(pathFd);
  return fd >= 0 ? fd : FsFail(error, openError);
}

// Opens the folder again by walking down by name from its nearest open ancestor.
static int ReopenFromAbove(FsFolder* folder, FsError& error) {
  std::vector<FsFolder*> chain;
  FsFolder* above = folder;
  while (above != nullptr && above->fd < 0) {
    chain.push_back(above);
    above = above->parent;
  }
  int fd = -1;
  if (above == nullptr) {
    // Even the root was closed: its path text is the only way back. A folder handed over has none.
    FsFolder* root = chain.back();
    if (root != root->root) return FsFail(error, kFsMoved);
    chain.pop_back();
    fd = OpenRootPath(root->name, error);
    if (fd < 0) return -1;
    if (!SameFolder(fd, root)) {
      close(fd);
      return FsFail(error, kFsMoved);
    }
    if (chain.empty()) return fd;
  } else {
    fd = dup(above->fd);
    if (fd < 0) return FsFail(error, errno);
  }
  while (!chain.empty()) {
    FsFolder* next = chain.back();
    chain.pop_back();
    const int nextFd = openat(fd, next->name.c_str(), kFolderFlags);
    const int openError = errno;
    close(fd);
    if (nextFd < 0) return FsFail(error, openError);
    if (!SameFolder(nextFd, next)) {
      close(nextFd);
      return FsFail(error, kFsMoved);
    }
    fd = nextFd;
  }
  return fd;
}

int FolderFd(FsFolder* folder, FsError& error) {
  if (folder->fd >= 0) return folder->fd;
  if (folder->failed) return FsFail(error, kFsMoved);
  folder->fd = ReopenFromAbove(folder, error);
  if (folder->fd < 0) folder->failed = 1;
  return folder->fd;
}

int FolderFd(FsFolder* folder) {
  FsError error;
  return FolderFd(folder, error);
}

int TargetFolderFd(FsFolder* target, FsError& error) {
  const int fd = FolderFd(target, error);
  if (fd < 0) error.side = FailureSide::kTarget;
  return fd;
}

FsFolder* FsOpenRoot(const std::string& path, FsError& error) {
  // Mounts made since the last job count too.
  ForgetMountFacts();
  const int fd = OpenRootPath(path, error);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    FsFail(error, errno);
    close(fd);
    return nullptr;
  }
  FsFolder* folder = new FsFolder;
  folder->root = folder;
  folder->name = path;
  folder->fd = fd;
  Record(folder, st);
  if (FsTrimChangesListing(folder)) {
    // Its failure is told when the listing is asked for, not as the root's.
    folder->trimmedFd = OpenRootPath(TrimBlanks(path), folder->trimmedError);
  }
  return folder;
}

// 1 when the entry `name` is the root of a FUSE mount another user made and root runs the job:
// whatever that user's program answers there (owners, endless reads) is not to be trusted, and
// opening the folder would already ask it. Known from the mount table, never from the driver.
static int ForeignMountRoot(int parentFd, const std::string& name) {
  if (geteuid() != 0 || !AnyForeignFuse()) return 0;
  const int fd = openat(parentFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  const int foreign = IsForeignFuseRoot(fd);
  close(fd);
  return foreign;
}

FsAnswer FsOpenChild(FsFolder* parent, const std::string& name, FsFolder** child, FsError& error) {
  *child = nullptr;
  const int parentFd = FolderFd(parent, error);
  if (parentFd < 0) return FsAnswer::kFailed;
  if (ForeignMountRoot(parentFd, name)) {
    FsFail(error, kFsForeignMount);
    return FsAnswer::kFailed;
  }
  const int fd = openat(parentFd, name.c_str(), kFolderFlags);
  if (fd < 0) {
    // ELOOP: the name is a link, and nothing is ever reached through a link.
    if (IsAbsenceError(errno) || errno == ELOOP) return FsAnswer::kAbsent;
    FsFail(error, errno);
    return FsAnswer::kFailed;
  }
  FsFolder* folder = new FsFolder;
  folder->parent = parent;
  folder->root = parent->root;
  folder->name = name;
  folder->depth = parent->depth + 1;
  folder->fd = fd;
  // Close the ancestor that falls out of the window of open descriptors (never one that stands on
  // its own); one that can't be identified for reopening stays open.
  FsFolder* ancestor = folder;
  const int window = openPerChain.load(std::memory_order_relaxed);
  for (int i = 0; i < window && ancestor != nullptr; ++i) ancestor = ancestor->parent;
  if (ancestor != nullptr && ancestor->parent != nullptr && ancestor->fd >= 0 &&
      Identify(ancestor)) {
    close(ancestor->fd);
    ancestor->fd = -1;
  }
  *child = folder;
  return FsAnswer::kFound;
}

void FsClose(FsFolder* folder) {
  if (folder == nullptr) return;
  FsFolder* parent = folder->parent;
  if (parent != nullptr && parent->fd < 0 && !parent->failed && folder->fd >= 0) {
    // The walk goes back up to the parent next: ".." is one step, checked to be the same folder.
    const int fd = openat(folder->fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && SameFolder(fd, parent)) {
      parent->fd = fd;
    } else if (fd >= 0) {
      close(fd);
    }
  }
  if (folder->fd >= 0) close(folder->fd);
  folder->fd = -1;
  if (folder->trimmedFd >= 0) close(folder->trimmedFd);
  folder->trimmedFd = -1;
  if (folder->parentFd >= 0) close(folder->parentFd);
  folder->parentFd = -1;
  delete folder;
}

void FsHandOver(FsFolder* folder) {
  if (folder->parent == nullptr) return;
  // Taken now, while the parent is still this thread's to use; without it the folder can never
  // be confirmed in place (see FsStillThere).
  const int parentFd = FolderFd(folder->parent);
  if (parentFd >= 0) folder->parentFd = fcntl(parentFd, F_DUPFD_CLOEXEC, 0);
  folder->relative = FsRelativePath(folder, "");
  folder->parent = nullptr;
}

static int OnlyOursWrite(int fd) {
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 0;
  return (st.st_uid == 0 || st.st_uid == geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

int NobodyElseWrites(FsFolder* folder) {
  return OnlyOursWrite(FolderFd(folder));
}

int NobodyElseWritesParent(FsFolder* folder) {
  if (folder == folder->root) return 0;
  // The parent of a folder handed over is another walk's: asked through its own descriptor.
  return OnlyOursWrite(folder->parent != nullptr ? FolderFd(folder->parent) : folder->parentFd);
}

// Descriptors the process has open now.
static int OpenDescriptors() {
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return 3;
  int open = 0;
  while (const struct dirent* item = readdir(listing)) open += item->d_name[0] != '.';
  closedir(listing);
  return open;
}

int FsFitDescriptors(int threads) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return threads;
  if (limit.rlim_cur < limit.rlim_max) {
    // The soft limit is only a default: a job may take what the hard one allows.
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  const rlim_t most = 1 << 20;
  const int budget =
      static_cast<int>(std::min(limit.rlim_cur, most)) - OpenDescriptors() - kOpenForTheProcess;
  const int perThread = 2 * kMostOpenPerChain + kOpenPerThreadBesides;
  const int fitting = std::max(1, std::min(threads, budget / perThread));
  // What one thread must still fit: chains shortened to the descriptors there are.
  const int window = (budget / fitting - kOpenPerThreadBesides) / 2;
  openPerChain.store(std::clamp(window, 2, kMostOpenPerChain), std::memory_order_relaxed);
  return fitting;
}

int FsPathIsShort(FsFolder* folder, int levels) {
  return folder->depth <= levels;
}

std::string FsRelativePath(FsFolder* folder, const std::string& name) {
  // Built from the root down in one string: as long as the path, never as long as its square.
  std::vector<const std::string*> names;
  if (!name.empty()) names.push_back(&name);
  for (; folder->parent != nullptr; folder = folder->parent) names.push_back(&folder->name);
  // A folder handed over names the folders above it, which are another walk's.
  if (!folder->relative.empty()) names.push_back(&folder->relative);
  std::string path;
  for (auto at = names.rbegin(); at != names.rend(); ++at) {
    if (!path.empty()) path += '/';
    path += **at;
  }
  return path;
}

int FsStillThere(FsFolder* folder) {
  const int fd = FolderFd(folder);
  if (fd < 0) return 0;
  struct stat st;
  // A removed folder keeps working through its descriptor but has no links left.
  if (fstat(fd, &st) != 0 || st.st_nlink == 0 || !S_ISDIR(st.st_mode)) return 0;
  if (!folder->identified) {
    Record(folder, st);
  } else if (st.st_dev != folder->dev || st.st_ino != folder->ino) {
    return 0;
  }
  // The parent of a folder handed over is another walk's: it asks through its own descriptor.
  const int parentFd = folder->parent != nullptr ? folder->parent->fd : folder->parentFd;
  if (folder->parent == nullptr && folder != folder->root && parentFd < 0) return 0;
  if (parentFd >= 0) {
    if (fstatat(parentFd, folder->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return 0;
    if (st.st_dev != folder->dev || st.st_ino != folder->ino) return 0;
  }
  // An unmounted or replaced source makes its path lead somewhere else.
  return FsRootInPlace(folder);
}

int FsRootInPlace(FsFolder* folder) {
  const FsFolder* root = folder->root;
  struct stat st;
  if (stat(root->name.c_str(), &st) != 0) return 0;
  return st.st_dev == root->dev && st.st_ino == root->ino;
}

int FsSync(FsFolder* folder, FsError& error) {
  const int fd = FolderFd(folder, error);
  if (fd < 0) return -1;
  return syncfs(fd) == 0 ? 0 : FsFail(error, errno);
}

int FsTrimChangesListing(FsFolder* folder) {
  // Below the root every folder text ends in the separator, so only the root's text can change.
  return folder == folder->root && TrimBlanks(folder->name) != folder->name;
}
