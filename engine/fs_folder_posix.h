#pragma once
// The POSIX side of an open folder: a descriptor that may be closed while the walk is deeper
// down (to bound the number held open) and reopened, checked by device and inode, when needed.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "engine/fs.h"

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
  // Of a root: 1 when its file system may change a file's last-write time behind the walk's
  // back, -1 until asked (see TimesMaySlip).
  int timesMaySlip = -1;
};

// The folder's descriptor, reopened if it was closed; -1 when that fails.
int FolderFd(FsFolder* folder);

// Records why an operation failed, for FsErrorText; returns -1. kFsMoved stands for a folder
// that could not be reopened as the one the walk had open.
const int kFsMoved = -2;
int FsFail(int error);

// 1 when the folder's file system may change a copy's last-write time on its way into place (a
// FUSE FAT driver stamps the current time on a rename) and a stat right after may not show it yet
// (FUSE caches attributes): every copy then sets its time once more. Asked once per root.
int TimesMaySlip(FsFolder* folder);

// Stands for a name the file system does not take (FAT and exFAT refuse some characters).
const int kFsNameRefused = -3;

// The error to record when creating the entry `name` failed with errno `error`: kFsNameRefused
// when the name holds a character such disks refuse and the answer fits that refusal.
int CreationError(int error, const std::string& name);

// 1 when the errno of a failed lookup means the entry is really absent (not a failed query).
int IsAbsenceError(int error);

// A last-write time from a stat record's.
FsTime TimeOf(const struct timespec& time);
