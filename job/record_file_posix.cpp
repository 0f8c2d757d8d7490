#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/trusted_path_posix.h"
#include "job/record_file.h"

std::tm LocalTime(std::time_t moment) {
  std::tm local = {};
  localtime_r(&moment, &local);
  return local;
}

// The folder holding the record at `path`, opened one level at a time with the settings file's
// trust rule when root runs (no other user's link, nothing another user owns or may write: that
// user's HOME or XDG_STATE_HOME must not steer root's writes); the levels missing are made,
// private as state folders are. An O_PATH descriptor with the file's name in *name, or -1.
static int OpenRecordFolder(const std::string& path, std::string* name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return -1;
  *name = path.substr(slash + 1);
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const int rule = geteuid() == 0 ? kTrustOwnLinks | kTrustOwnEntries : 0;
  int fd = -1;
  if (OpenTrustedPath(folder, rule, &fd) == 0) return fd;
  for (size_t next = folder.find('/', 1);; next = folder.find('/', next + 1)) {
    const std::string level = folder.substr(0, next);
    int levelFd = -1;
    const int opened = OpenTrustedPath(level, rule, &levelFd);
    if (levelFd >= 0) close(levelFd);
    if (opened == kPathUntrusted) return -1;
    // Its folder above was judged: only root and the running user may write there.
    if (opened != 0 && (errno != ENOENT || mkdir(level.c_str(), 0700) != 0)) return -1;
    if (next == std::string::npos) break;
  }
  return OpenTrustedPath(folder, rule, &fd) == 0 ? fd : -1;
}

std::FILE* CreateRecordFile(const std::string& path) {
  std::string name;
  const int folderFd = OpenRecordFolder(path, &name);
  if (folderFd < 0) return nullptr;
  const int fd =
      openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  close(folderFd);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w+");
  if (file == nullptr) close(fd);
  return file;
}

int ReplaceRecordFile(const std::string& from, const std::string& to) {
  std::string fromName, toName;
  const int folderFd = OpenRecordFolder(to, &toName);
  if (folderFd < 0) return -1;
  // Both names in the one folder judged above.
  const int same =
      from.rfind('/') == to.rfind('/') && from.compare(0, to.rfind('/'), to, 0, to.rfind('/')) == 0;
  fromName = from.substr(from.rfind('/') + 1);
  const int result =
      same && renameat(folderFd, fromName.c_str(), folderFd, toName.c_str()) == 0 ? 0 : -1;
  close(folderFd);
  return result;
}

void RemoveRecordFile(const std::string& path) {
  std::string name;
  const int folderFd = OpenRecordFolder(path, &name);
  if (folderFd < 0) return;
  unlinkat(folderFd, name.c_str(), 0);
  close(folderFd);
}

std::string ProcessNamePart() {
  return std::to_string(getpid());
}
