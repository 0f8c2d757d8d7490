#pragma once
// The POSIX side of an open folder: a descriptor that may be closed while the walk is deeper
// down (to bound the number held open) and reopened, checked by device and inode, when needed.
#include <sys/types.h>

#include <string>

struct FsFolder {
  FsFolder* parent = nullptr;
  FsFolder* root = nullptr;
  std::string name;  // name in the parent; for a root, the path it was opened with
  int fd = -1;
  // Which folder the descriptor is, recorded once it is needed (see Identify in fs_posix.cpp).
  dev_t dev = 0;
  ino_t ino = 0;
  int identified = 0;
  int failed = 0;  // could not be reopened as the same folder: every use fails
  // The descriptor whose position a listing moved; any other one starts at the beginning.
  int listedFd = -1;
};

// The folder's descriptor, reopened if it was closed; -1 when that fails.
int FolderFd(FsFolder* folder);

// Records why an operation failed, for FsErrorText; returns -1. kFsMoved stands for a folder
// that could not be reopened as the one the walk had open.
const int kFsMoved = -2;
int FsFail(int error);

// 1 when the errno of a failed lookup means the entry is really absent (not a failed query).
int IsAbsenceError(int error);
