#include "shell/instance_lock_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string InstanceLockPath(const std::string& exeFileName) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime && *runtime ? runtime : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder + exeFileName + ".lock";
}

int IsAlreadyRunning(const std::string& lockPath) {
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;  // held until the process ends
  const int error = errno;
  close(fd);
  return error == EWOULDBLOCK ? 1 : 0;
}
