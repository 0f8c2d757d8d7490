#include "shell/instance_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

std::string InstanceLockPath(const std::string& settingsPath) {
  const size_t slash = settingsPath.rfind('/');
  if (settingsPath.empty() || slash == std::string::npos) return std::string();
  const std::string folder = slash == 0 ? "/" : settingsPath.substr(0, slash);
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real) == nullptr) return std::string();
  std::string path = real;
  if (path.back() != '/') path += '/';
  return path + "." + settingsPath.substr(slash + 1) + ".lock";
}

static std::string HolderText(const std::string& written) {
  const int window = written.rfind("window ", 0) == 0;
  const std::string pid = written.substr(written.find(' ') + 1);
  if (window) return "the Plivex window";
  if (written.rfind("run ", 0) == 0 && !pid.empty()) return "the run with pid " + pid;
  return "another run";
}

static std::string ReadHolder(int fd) {
  char text[64] = {};
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  std::string written = got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
  while (!written.empty() && (written.back() == '\n' || written.back() == '\0')) written.pop_back();
  return HolderText(written);
}

static void WriteHolder(int fd, int holder) {
  const std::string text =
      std::string(holder == kHolderWindow ? "window " : "run ") + std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0 && pwrite(fd, text.data(), text.size(), 0) < 0) return;
}

static int Unsafe(std::string& detail, const std::string& why, const std::string& path) {
  detail = why + " (" + path + ")";
  return kLockUnsafe;
}

int TakeInstanceLock(const std::string& settingsPath, int holder, std::string& detail) {
  detail.clear();
  if (settingsPath.empty()) return Unsafe(detail, "no settings file", "no home folder");
  const std::string path = InstanceLockPath(settingsPath);
  if (path.empty()) {
    return Unsafe(detail, "cannot lock the settings file: its folder is missing", settingsPath);
  }
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  // Anyone who may write the folder could remove the lock while a job holds it and let a second
  // job in: the folder must be this user's or root's, and nobody else's to write.
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return Unsafe(detail, "cannot lock the settings file: its folder is missing", folder);
  }
  if ((info.st_uid != geteuid() && info.st_uid != 0) || (info.st_mode & (S_IWGRP | S_IWOTH))) {
    return Unsafe(detail, "cannot lock the settings file: other users can change its folder",
                  folder);
  }
  // Never through a link: the lock is a file of its own, not whatever a link points to.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  // Another user's file (root's lock of a job this user may also run) is locked read-only.
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return Unsafe(detail, std::string("cannot make the lock: ") + std::strerror(errno), path);
  }
  struct stat lock;
  if (fstat(fd, &lock) != 0 || !S_ISREG(lock.st_mode)) {
    close(fd);
    return Unsafe(detail, "cannot make the lock: not a plain file", path);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    WriteHolder(fd, holder);
    return kLockTaken;  // held until the process ends
  }
  const int error = errno;
  if (error == EWOULDBLOCK) {
    detail = ReadHolder(fd);
    close(fd);
    return kLockHeld;
  }
  close(fd);
  return Unsafe(detail, std::string("cannot take the lock: ") + std::strerror(error), path);
}
