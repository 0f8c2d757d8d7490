#include "job/media_posix.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "job/media.h"
#include "job/mountinfo.h"

static std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

static int FileExists(const std::string& path) {
  return std::ifstream(path).good() ? 1 : 0;
}

int IsOpticalBlockDevice(const std::string& sysRoot, const std::string& device) {
  const size_t colon = device.find(':');
  if (colon == std::string::npos || device.substr(0, colon) == "0") return 0;
  if (device.substr(0, colon) == "11") return 1;
  // A partition's device record is its disk's, one folder up.
  const std::string block = sysRoot + "/dev/block/" + device;
  const std::string disk = FileExists(block + "/partition") ? block + "/.." : block;
  return FirstLine(disk + "/device/type") == "5" ? 1 : 0;
}

int IsPathOnOpticalDrive(const std::string& mountinfo, const std::string& sysRoot,
                         const std::string& path) {
  MountEntry mount;
  if (!FindMountForPath(mountinfo, path, mount)) return 0;
  return IsOpticalBlockDevice(sysRoot, mount.device);
}

// The mount is looked up for the resolved path, so a link into a mounted disc counts as the disc.
int IsOnOpticalDrive(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return 0;
  std::ifstream file("/proc/self/mountinfo");
  if (!file) return 0;
  std::stringstream text;
  text << file.rdbuf();
  return IsPathOnOpticalDrive(text.str(), "/sys", resolved);
}
