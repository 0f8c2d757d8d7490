#pragma once
// The Linux answer to IsOnOpticalDrive (media.h), with the system's tables as arguments so a
// test can stand in for them.
#include <string>

// 1 when the block device "major:minor" is a CD/DVD drive as sysfs below sysRoot ("/sys") shows
// it: the SCSI CD-ROM driver's major number 11, or a SCSI device of type 5 (CD/DVD). A device
// that sysfs does not list (tmpfs, FUSE, btrfs subvolumes) is none.
int IsOpticalBlockDevice(const std::string& sysRoot, const std::string& device);

// 1 when the mount that holds the resolved absolute path lies on a CD/DVD drive. The file system
// does not count: a writable UDF disk is a valid target, a disc in a drive is not.
int IsPathOnOpticalDrive(const std::string& mountinfo, const std::string& sysRoot,
                         const std::string& path);
