#include <windows.h>

#include "job/media.h"

// The first three characters are the drive root for a drive-letter path; anything else (a
// network path) is no root and so never a CD-ROM.
int IsOnOpticalDrive(const std::string& path) {
  const std::string root = path.substr(0, 3);
  return GetDriveTypeA(root.c_str()) == DRIVE_CDROM ? 1 : 0;
}
