/*
 * The POSIX side of the path rules. A delete opens the entry's parent folder and removes the name
 * beneath it with DeleteTreeAt.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/delete_tree_posix.h"
#include "engine/paths.h"

const char kSeparator = '/';

int PathExists(const std::string& path) {
  struct stat st;
  // lstat: a dangling link exists too, and nothing here follows a link.
  return !path.empty() && lstat(path.c_str(), &st) == 0 ? 1 : 0;
}

int CreateFolder(const std::string& path) {
  // The 0777 mode is further narrowed by the process umask.
  return !path.empty() && mkdir(path.c_str(), 0777) == 0 ? 0 : -1;
}

int ShellDelete(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == kSeparator) --end;
  // "/a/b//" is cut to "/a/b", giving the name "b" and the parent "/a/".
  if (end == 0) return -1;  // empty, or the file system's root
  const size_t slash = path.rfind(kSeparator, end - 1);
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = path.substr(nameStart, end - nameStart);
  if (name == "." || name == "..") return -1;
  // A path with no separator names an entry of the current folder: "x" gives the parent ".".
  std::string parent = nameStart == 0 ? "." : path.substr(0, nameStart);
  const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int error = DeleteTreeAt(fd, name.c_str());
  close(fd);
  return error == 0 ? 0 : -1;
}
