#pragma once
// The Windows side of the mount guard: a volume mounted in a folder of the source (a mounted-folder
// reparse point leading to "\??\Volume{GUID}\") whose volume does not answer, or a folder that was
// one at the last run and is now a plain folder, keeps its backup.
#include <windows.h>

#include <string>
#include <vector>

// The volume a mounted folder's reparse data leads to, as "\\?\Volume{GUID}\", from the bytes
// FSCTL_GET_REPARSE_POINT hands back; empty for any other reparse point (a junction to a folder,
// a symbolic link) and for data that does not hold together.
std::wstring MountedVolumeOf(const unsigned char* data, size_t size);

// 1 when the volume ("\\?\Volume{GUID}\") answers: it is there, with its media, and mounted.
int VolumeAnswers(const std::wstring& volume);

// What is at a folder of the source, as a place a volume may be mounted in.
enum class MountPlace {
  kNone,        // no folder: a file, or a path that cannot be asked
  kGone,        // nothing there at all
  kPlain,       // a folder of its parent's volume
  kMounted,     // a volume is mounted there and answers
  kVolumeAway,  // a volume is mounted there and does not answer
  kOther,       // another reparse point (a junction, a link), or one that cannot be read
};
MountPlace MountPlaceAt(const std::string& path);

// The path below the root (both full, without a trailing separator but for a drive's "C:\"),
// letter case aside, as "sub\folder"; "" for the root itself. 0 when it is not the root or below.
int RelativeBelowWin32(const std::string& root, const std::string& path, std::string& relative);
