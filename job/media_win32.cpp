#include "job/media_win32.h"

#include <windows.h>

#include "engine/wide_path_win32.h"
#include "job/media.h"

int IsRefusedDriveType(unsigned int driveType) {
  // Only a CD-ROM drive is known to take no writes; removable, fixed, network and RAM disks may,
  // and a drive the system cannot name (unknown, no root) is left for the copy itself to try.
  return driveType == DRIVE_CDROM ? 1 : 0;
}

// The first three characters are the drive root for a drive-letter path; anything else (a
// network path) is no root and so never a CD-ROM.
int IsOnOpticalDrive(const std::string& path) {
  const std::string root = path.substr(0, 3);
  return IsRefusedDriveType(GetDriveTypeW(WideText(root).c_str()));
}
