#pragma once
// An ext4 image in a test's own folder on a loop device, mounted where the test asks. The
// destructor unmounts every mount of it and detaches the device, also after a failed test.
#include <string>
#include <vector>

// Why loop-mounted disks can't be made on this machine (not root, no loop devices, no
// mkfs.ext4), or empty when they can: a reason to skip.
std::string LoopDevicesMissing();

class LoopDisk {
 public:
  // Makes a 32 MiB ext4 image at `image` and attaches it; see Ready().
  explicit LoopDisk(const std::string& image);
  ~LoopDisk();
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  int Ready() const { return device_.rfind("/dev/loop", 0) == 0; }

  // 1 when mounted at the folder (created if missing).
  int MountAt(const std::string& folder);
  // Unmounts at the folder; `lazy` detaches it at once even while a program has it open.
  int Unmount(const std::string& folder, int lazy);

 private:
  std::string device_;
  std::vector<std::string> mounts_;
};
