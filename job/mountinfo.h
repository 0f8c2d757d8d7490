#pragma once
// Reading the mount table of Linux (/proc/self/mountinfo) as plain text, so it can be tested
// with sample text on any platform.
#include <string>

struct MountEntry {
  std::string mountPoint;  // octal escapes (\040 for a space...) decoded
  std::string fsType;
  std::string source;  // the device, e.g. /dev/sr0
};

// The mount that holds the absolute, resolved path: the longest mount point that is the path or
// one of its parent folders; of equal ones the last listed (mounted on top). 0 when none does.
int FindMountForPath(const std::string& mountinfo, const std::string& path, MountEntry& found);

// 1 when the mount is an optical disc: an iso9660 or udf file system, or a /dev/sr* device.
int IsOpticalMount(const MountEntry& mount);
