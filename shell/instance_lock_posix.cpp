#include "shell/instance_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

static std::string WithSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Another user could have made the folder first, or put a link there, to hold or redirect the
// lock: only a folder of our own that nobody else can write will do.
static int IsPrivateFolder(const std::string& folder) {
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0) return 0;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

std::string InstanceLockPath(const std::string& exeFileName, const std::string& sharedTemporary) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return WithSeparator(runtime) + exeFileName + ".lock";
  const std::string folder = WithSeparator(sharedTemporary) + "plivex-" + std::to_string(geteuid());
  mkdir(folder.c_str(), 0700);
  if (!IsPrivateFolder(folder)) return std::string();
  return folder + "/" + exeFileName + ".lock";
}

int IsAlreadyRunning(const std::string& lockPath) {
  if (lockPath.empty()) return 0;
  // Never through a link: the lock is a file of its own, not whatever a link points to.
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return 0;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;  // held until the process ends
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK ? 1 : 0;
}
