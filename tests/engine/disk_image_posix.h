#pragma once
// A small disk image of the kind a USB disk carries, made and mounted through FUSE in a test's
// own folder, and unmounted (and its loop device detached) by the destructor, also when the test
// fails.
#include <string>

enum DiskKind {
  kDiskNtfs = 0,   // mkfs.ntfs + ntfs-3g
  kDiskExfat = 1,  // mkfs.exfat + a loop device + mount.exfat-fuse
  kDiskFat = 2,    // mkfs.vfat + fusefat
};

class DiskImage {
 public:
  // Makes the image and mounts it at `folder`/mount. See Skip() and Problem() for the outcome.
  DiskImage(int kind, const std::string& folder);
  ~DiskImage();
  DiskImage(const DiskImage&) = delete;
  DiskImage& operator=(const DiskImage&) = delete;

  // The mounted file system's root; valid when both texts below are empty.
  const std::string& Root() const { return mount_; }
  // Why this machine can't mount such disks at all (no FUSE, no loop devices): a reason to skip.
  const std::string& Skip() const { return skip_; }
  // What went wrong making or mounting the disk although the machine could: a failure.
  const std::string& Problem() const { return problem_; }

 private:
  int Run(const char* const* argv, std::string* output = nullptr);

  std::string folder_;
  std::string image_;
  std::string mount_;
  std::string loop_;
  std::string log_;
  std::string skip_;
  std::string problem_;
  int mounted_ = 0;
};
