/*
 * Runs the system's truncate, mkfs.ext4, losetup, mount and umount commands to give tests a real
 * ext4 disk. The constructor makes and attaches the image, and MountAt and Unmount keep mounts_ in
 * step with each mount point. The destructor lazily unmounts whatever remains, newest first, and
 * then detaches the device. LoopDevicesMissing is the check to run before making one.
 */
#include "common/loop_disk_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

// Runs a command line of fixed words and paths without blanks; its exit status.
int Shell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  // A command killed by a signal gives -1 rather than an exit status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellOutput(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::string LoopDevicesMissing() {
  if (geteuid() != 0) return "needs root to attach and mount loop devices";
  if (access("/dev/loop-control", F_OK) != 0) return "no /dev/loop-control on this machine";
  if (Shell("command -v mkfs.ext4") != 0) return "no mkfs.ext4 (e2fsprogs)";
  // losetup -f exits non-zero when no loop device is free.
  if (Shell("losetup -f") != 0) return "no free loop device";
  return "";
}

LoopDisk::LoopDisk(const std::string& image) {
  // After a failed step device_ stays empty, so Ready() gives 0.
  if (Shell("truncate -s 32M " + image) != 0 || Shell("mkfs.ext4 -q -F " + image) != 0) return;
  device_ = ShellOutput("losetup -f --show " + image);
}

LoopDisk::~LoopDisk() {
  for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) Shell("umount -l " + *it);
  if (!device_.empty()) Shell("losetup -d " + device_);
}

int LoopDisk::MountAt(const std::string& folder) {
  std::filesystem::create_directories(folder);
  // A file system just released by a lazy unmount may still be on its way out.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (Shell("mount " + device_ + " " + folder) == 0) {
      mounts_.push_back(folder);
      return 1;
    }
    // 50 tries 100 ms apart wait about 5 seconds in all before giving 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}

int LoopDisk::Unmount(const std::string& folder, int lazy) {
  const int status = Shell(std::string("umount ") + (lazy ? "-l " : "") + folder);
  // A folder unmounted here leaves mounts_, so the destructor does not unmount it a second time.
  if (status == 0) mounts_.erase(std::find(mounts_.begin(), mounts_.end(), folder));
  return status == 0;
}
