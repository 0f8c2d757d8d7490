#include "engine/trusted_path_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

// As many links as the kernel follows for one path.
static const int kMostLinks = 40;

// Puts the names of the text on the stack of names still to walk, the first on top.
static void PushNames(const std::string& text, std::vector<std::string>& names) {
  size_t end = text.size();
  while (end > 0) {
    const size_t slash = text.rfind('/', end - 1);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) names.push_back(text.substr(start, end - start));
    if (slash == std::string::npos) break;
    end = slash;
  }
}

static int TrustedOwner(const struct stat& st) {
  return st.st_uid == 0 || st.st_uid == geteuid();
}

// The kernel's rule for links in shared folders, and more: a link is followed only where the
// folder holding it is written by nobody but root and the running user, or the link's owner owns
// that folder; and only with one name, since a second one (a hard link) can be made by anyone who
// can write a folder, in any folder, whoever owns the link.
static int TrustedLinkPlace(const struct stat& link, int folderFd) {
  struct stat folder;
  if (link.st_nlink > 1 || fstat(folderFd, &folder) != 0) return 0;
  if (folder.st_uid == link.st_uid) return 1;
  return TrustedOwner(folder) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

static int TrustedEntry(const struct stat& st) {
  const int othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return TrustedOwner(st) && (!othersWrite || (S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)));
}

// Fails with the errno of the call before, closing the descriptors given.
static int FailClosing(int a, int b) {
  const int error = errno;
  if (a >= 0) close(a);
  if (b >= 0) close(b);
  errno = error;
  return -1;
}

static int Untrusted(int a, int b) {
  if (a >= 0) close(a);
  if (b >= 0) close(b);
  return kPathUntrusted;
}

// The start of a path: "/" for one that begins with it, else the current folder.
static int OpenStart(const std::string& text, int rule, int* fd) {
  *fd = open(!text.empty() && text[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (*fd < 0) return -1;
  struct stat st;
  if (fstat(*fd, &st) != 0) return FailClosing(*fd, -1);
  if ((rule & kTrustOwnEntries) && !TrustedEntry(st)) return Untrusted(*fd, -1);
  return 0;
}

// The text of the link open as `fd`; 0, or -1 with errno.
static int ReadLinkText(int fd, const struct stat& st, std::string& text) {
  text.assign(static_cast<size_t>(st.st_size) + 2, '\0');
  const ssize_t length = readlinkat(fd, "", text.data(), text.size());
  if (length < 0) return -1;
  // A link that grew since its status was read: it is being changed under the walk.
  if (static_cast<size_t>(length) >= text.size()) {
    errno = EAGAIN;
    return -1;
  }
  text.resize(static_cast<size_t>(length));
  if (text.empty()) errno = ENOENT;
  return text.empty() ? -1 : 0;
}

int OpenTrustedPath(const std::string& path, int rule, int* fd) {
  *fd = -1;
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  std::vector<std::string> names;
  PushNames(path, names);
  int current = -1;
  const int started = OpenStart(path, rule, &current);
  if (started != 0) return started;
  int links = 0;
  while (!names.empty()) {
    const std::string name = names.back();
    names.pop_back();
    if (name == ".") continue;
    const int next = openat(current, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return FailClosing(current, -1);
    struct stat st;
    if (fstat(next, &st) != 0) return FailClosing(current, next);
    if (S_ISLNK(st.st_mode)) {
      if ((rule & kTrustOwnLinks) && (!TrustedOwner(st) || !TrustedLinkPlace(st, current)))
        return Untrusted(current, next);
      std::string text;
      if (++links > kMostLinks) {
        errno = ELOOP;
        return FailClosing(current, next);
      }
      if (ReadLinkText(next, st, text) != 0) return FailClosing(current, next);
      close(next);
      PushNames(text, names);
      if (!text.empty() && text[0] == '/') {
        close(current);
        const int restarted = OpenStart(text, rule, &current);
        if (restarted != 0) return restarted;
      }
      continue;
    }
    if ((rule & kTrustOwnEntries) && !TrustedEntry(st)) return Untrusted(current, next);
    close(current);
    current = next;
    // Only the last name may be something other than a folder.
    if (!S_ISDIR(st.st_mode) && !names.empty()) {
      errno = ENOTDIR;
      return FailClosing(current, -1);
    }
  }
  *fd = current;
  return 0;
}
