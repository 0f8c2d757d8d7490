#pragma once
// The Windows side of an open folder, shared by the files of the Windows file layer.
#include <windows.h>

#include <string>

#include "engine/fs.h"

// A folder is held open while the walks work in it, and is listed through that handle. Entries
// are reached by their long path, and each one that is read or deleted is first opened and
// checked to be where the walk listed it: a link swapped in for a folder on the way is seen, and
// nothing is read or deleted through it.
struct FsFolder {
  std::string path;       // as the walks know it (UTF-8), ending in the separator
  size_t rootLength = 0;  // the root's part of `path`, for relative paths
  FsFolder* root = nullptr;
  std::wstring wide;   // the long form of `path`, ending in the separator
  std::wstring final;  // the final path it must have, ending in the separator; empty: unknown
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Which folder the root is, where the platform tells (see ReadIdentity).
  int identified = 0;
  BY_HANDLE_FILE_INFORMATION identity = {};
};

// The error a system's code (or one of the kError* codes of wide_path_win32.h) stands for.
FsError FsErrorOf(DWORD code);

// Fills the error from the code; returns -1. FsFailTarget for a failure of the target's, in an
// operation on both roots.
int FsFail(FsError& error, DWORD code);
int FsFailTarget(FsError& error, DWORD code);

// 1 when the error of a failed open means there is really no such entry.
int IsAbsence(DWORD error);

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes a copy takes from its source, a file's or a folder's.
const DWORD kCopiedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// 1 when the open entry (`info` its information) is the one of that name in the folder.
int IsWhereListed(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info, FsFolder* folder,
                  const std::wstring& name);

// The kind of an entry with these attributes: a reparse point (junction, symbolic link) is a
// link whatever else it is.
FsKind KindOfAttributes(DWORD attributes);
