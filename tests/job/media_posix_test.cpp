#include "job/media_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/sandbox.h"
#include "job/media.h"

namespace fs = std::filesystem;

namespace {

// A stand-in for /sys with the records these checks read: each block device "major:minor" links
// to its device folder, as the kernel's does; a disk's "device/type" is its SCSI type.
class FakeSysfs {
 public:
  FakeSysfs() { fs::create_directories(Root() + "/dev/block"); }
  std::string Root() const { return temp_.Path("sys"); }

  void Disk(const std::string& device, const std::string& name, const char* scsiType) {
    const std::string folder = Root() + "/devices/" + name;
    fs::create_directories(folder + "/device");
    if (scsiType) WriteFileText(folder + "/device/type", std::string(scsiType) + "\n");
    Link(device, "../../devices/" + name);
  }
  void Partition(const std::string& device, const std::string& disk, const std::string& name) {
    const std::string folder = Root() + "/devices/" + disk + "/" + name;
    fs::create_directories(folder);
    WriteFileText(folder + "/partition", "1\n");
    Link(device, "../../devices/" + disk + "/" + name);
  }

 private:
  void Link(const std::string& device, const std::string& target) {
    fs::create_directory_symlink(target, Root() + "/dev/block/" + device);
  }
  Sandbox temp_;
};

// Every kind of drive a target may lie on; only the CD/DVD drives are refused, whatever their
// file system, and no file system makes a drive optical.
TEST(MediaPosixTest, OnlyCdAndDvdDrivesAreOptical) {
  FakeSysfs sys;
  sys.Disk("11:0", "sr0", "5");
  sys.Disk("11:1", "sr1", nullptr);
  sys.Disk("65:0", "sdq", "5");
  sys.Disk("8:0", "sda", "0");
  sys.Partition("8:1", "sda", "sda1");
  sys.Disk("8:16", "sdb", "0");
  sys.Disk("7:0", "loop0", nullptr);
  sys.Disk("259:0", "nvme0n1", nullptr);
  const struct {
    const char* kind;
    const char* device;
    const char* fsType;
    int optical;
  } cases[] = {
      {"CD in a CD/DVD drive", "11:0", "iso9660", 1},
      {"rewritable disc in a DVD drive", "11:1", "udf", 1},
      {"CD/DVD drive known by its SCSI type alone", "65:0", "iso9660", 1},
      {"hard disk partition formatted UDF", "8:1", "udf", 0},
      {"whole USB disk formatted UDF", "8:16", "udf", 0},
      {"disc image on a loop device", "7:0", "iso9660", 0},
      {"NVMe disk", "259:0", "ext4", 0},
      {"file system without a block device", "0:45", "fuseblk", 0},
      {"device sysfs does not list", "8:99", "ext4", 0},
      {"malformed device field", "sr0", "iso9660", 0},
  };
  for (const auto& c : cases) {
    const std::string mountinfo = "21 1 8:2 / / rw - ext4 /dev/sda2 rw\n30 21 " +
                                  std::string(c.device) + " / /media/x rw - " + c.fsType +
                                  " /dev/whatever rw\n";
    EXPECT_EQ(IsPathOnOpticalDrive(mountinfo, sys.Root(), "/media/x/backup"), c.optical) << c.kind;
    EXPECT_EQ(IsPathOnOpticalDrive(mountinfo, sys.Root(), "/home/backup"), 0) << c.kind;
  }
}

// This machine's own tables: a folder of the temporary folder is no disc.
TEST(MediaPosixTest, TemporaryFolderIsNotOnAnOpticalDrive) {
  Sandbox temp;
  EXPECT_EQ(IsOnOpticalDrive(temp.Path("")), 0);
  EXPECT_EQ(IsOnOpticalDrive(temp.Path("missing/")), 0);
}

}  // namespace
