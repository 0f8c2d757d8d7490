#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "job/record_file.h"

std::tm LocalTime(std::time_t moment) {
  std::tm local = {};
  localtime_r(&moment, &local);
  return local;
}

std::FILE* CreateRecordFile(const std::string& path) {
  // ~/.local/state and the program's folder in it, private as state folders are.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w+");
  if (file == nullptr) close(fd);
  return file;
}

int ReplaceRecordFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

void RemoveRecordFile(const std::string& path) {
  unlink(path.c_str());
}

std::string ProcessNamePart() {
  return std::to_string(getpid());
}
