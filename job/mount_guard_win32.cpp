#include "job/mount_guard.h"

// Windows keeps no list of disks to mount in a file, and its volumes mounted in folders are not
// looked for yet: no folder is reported, and nothing is remembered.
std::vector<std::string> UnmountedSourceFolders(const std::string&,
                                                const std::vector<std::string>&) {
  return {};
}

std::string MountStatePath(const std::string&) {
  return "";
}

std::vector<std::string> LoadMountState(const std::string&, const std::string&) {
  return {};
}

void SaveMountState(const std::string&, const std::string&, const std::vector<std::string>&) {}
