/*
 * Makes a 32 MiB image file, formats it with the tool for the requested kind and mounts it through
 * FUSE. exFAT goes through a loop device found with losetup. Run spawns each helper with stdin on
 * /dev/null and stderr appended to disk.log. Stdout goes to that log too, or to out.txt when the
 * caller wants it. A machine that cannot mount at all sets skip_, a tool that fails sets problem_,
 * and only full success sets mounted_. The destructor relies on mounted_ and loop_ to know what to
 * undo.
 */
#include "disk_image_posix.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace {

// 32 << 20 bytes is 32 MiB, the length the image file is truncated to.
const off_t kImageSize = 32 << 20;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Runs a program with its output in the log (or in *output); its exit status, or -1.
int DiskImage::Run(const char* const* argv, std::string* output) {
  const std::string outPath = output != nullptr ? folder_ + "/out.txt" : log_;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // out.txt is truncated so it holds only this run's output, while the log is appended to and
  // collects every helper's messages for problem_.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                   O_WRONLY | O_CREAT | (output != nullptr ? O_TRUNC : O_APPEND),
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = 0;
  const int spawned =
      posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (output != nullptr) {
    *output = ReadAll(outPath);
    while (!output->empty() && output->back() == '\n') output->pop_back();
  }
  // A helper killed by a signal gives -1, just as a failed spawn or wait does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DiskImage::DiskImage(int kind, const std::string& folder)
    : folder_(folder),
      image_(folder + "/disk.img"),
      mount_(folder + "/mount"),
      log_(folder + "/disk.log") {
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    skip_ = "FUSE is not available here (/dev/fuse): USB disk file systems can't be mounted";
    return;
  }
  if (geteuid() != 0) {
    skip_ = "loop devices and FUSE mounts of disk images need root";
    return;
  }
  mkdir(mount_.c_str(), 0755);
  const int fd = open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ftruncate(fd, kImageSize) != 0) problem_ = "can't make " + image_;
  if (fd >= 0) close(fd);
  if (!problem_.empty()) return;
  const char* image = image_.c_str();
  const char* mount = mount_.c_str();
  int made = -1;
  if (kind == kDiskNtfs) {
    const char* const mkfs[] = {"mkfs.ntfs", "-F", "-Q", "-q", image, nullptr};
    const char* const attach[] = {"ntfs-3g", image, mount, nullptr};
    made = Run(mkfs) == 0 && Run(attach) == 0 ? 0 : -1;
  } else if (kind == kDiskExfat) {
    const char* const mkfs[] = {"mkfs.exfat", image, nullptr};
    const char* const find[] = {"losetup", "-f", "--show", image, nullptr};
    if (Run(mkfs) == 0) {
      // loop_ is cleared on failure, so the destructor does not try to detach a device that was
      // never attached.
      if (Run(find, &loop_) != 0 || loop_.empty()) {
        loop_.clear();
        skip_ = "no loop device could be had here (losetup -f): exFAT can't be mounted";
        return;
      }
      const char* const attach[] = {"mount.exfat-fuse", loop_.c_str(), mount, nullptr};
      made = Run(attach);
    }
  } else {
    const char* const mkfs[] = {"mkfs.vfat", image, nullptr};
    const char* const attach[] = {"fusefat", "-o", "rw+", image, mount, nullptr};
    made = Run(mkfs) == 0 && Run(attach) == 0 ? 0 : -1;
  }
  // The log's text goes into problem_, so a failing test shows what the helper tools printed.
  if (made != 0) {
    problem_ = "making or mounting the disk failed (scripts/packages.sh lists the tools): " +
               ReadAll(log_);
    return;
  }
  mounted_ = 1;
}

DiskImage::~DiskImage() {
  if (mounted_) {
    // A FUSE driver may still be busy with the last request: try again for a while.
    const char* const unmount[] = {"umount", mount_.c_str(), nullptr};
    // Tries up to 50 times, 100 ms apart, about five seconds in all, before giving up on the
    // unmount.
    for (int attempt = 0; attempt < 50 && Run(unmount) != 0; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  // A loop device attached by losetup is detached even when the later FUSE mount failed and
  // mounted_ stayed 0.
  if (!loop_.empty()) {
    const char* const detach[] = {"losetup", "-d", loop_.c_str(), nullptr};
    Run(detach);
  }
}
