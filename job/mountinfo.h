#pragma once
// Reading the mount table of Linux (/proc/self/mountinfo) as plain text, so it can be tested
// with sample text on any platform.
#include <string>
#include <vector>

struct MountEntry {
  std::string device;      // "major:minor" of the file system's device, e.g. "11:0"
  std::string mountPoint;  // octal escapes (\040 for a space...) decoded
  std::string fsType;
  std::string source;  // the device as mounted, e.g. /dev/sr0
};

// Every mount of the text, in its order.
std::vector<MountEntry> ParseMountinfo(const std::string& mountinfo);

// The mount that holds the absolute, resolved path: the longest mount point that is the path or
// one of its parent folders; of equal ones the last listed (mounted on top). 0 when none does.
int FindMountForPath(const std::string& mountinfo, const std::string& path, MountEntry& found);
