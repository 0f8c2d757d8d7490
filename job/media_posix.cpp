#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "job/media.h"
#include "job/mountinfo.h"

// The mount is looked up for the resolved path, so a link into a mounted disc counts as the disc.
int IsOnOpticalDrive(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return 0;
  std::ifstream file("/proc/self/mountinfo");
  if (!file) return 0;
  std::stringstream text;
  text << file.rdbuf();
  MountEntry mount;
  if (!FindMountForPath(text.str(), resolved, mount)) return 0;
  return IsOpticalMount(mount);
}
