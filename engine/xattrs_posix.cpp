/*
 * Reads, writes and compares the extended attributes a copy carries over, by descriptor, retrying
 * through the entry's /proc name when the descriptor call answers EBADF. Copied decides which
 * names count: both POSIX ACL names and every "user." name, plus "security." names when the scope
 * asks, without the capability under kXattrsNoCaps. ReadXattrs returns the counted attributes
 * sorted. WriteXattrs removes counted names absent from the wanted list, then sets each wanted
 * one. XattrsMatch compares what the target holds with the wanted list, forgiving attributes the
 * disk refuses. AclGroupBits reads the group permissions from an access ACL's value.
 */
#include "engine/xattrs_posix.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char kAclAccess[] = "system.posix_acl_access";
const char kAclDefault[] = "system.posix_acl_default";

int Copied(const std::string& name, int scope) {
  if (name == kAclAccess || name == kAclDefault || name.rfind("user.", 0) == 0) return 1;
  if (!(scope & kXattrsSecurity) || name.rfind("security.", 0) != 0) return 0;
  return !(scope & kXattrsNoCaps) || name != "security.capability";
}

// The calls by descriptor refuse an O_PATH one (EBADF) on older kernels: its /proc name leads
// to the very entry it holds.
std::string ProcName(int fd) {
  char text[64];
  std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd);
  return text;
}

ssize_t List(int fd, char* list, size_t size) {
  const ssize_t got = flistxattr(fd, list, size);
  // Success or any error other than EBADF is final; only EBADF goes on to the /proc name.
  if (got >= 0 || errno != EBADF) return got;
  return listxattr(ProcName(fd).c_str(), list, size);
}

ssize_t Get(int fd, const char* name, void* value, size_t size) {
  const ssize_t got = fgetxattr(fd, name, value, size);
  if (got >= 0 || errno != EBADF) return got;
  return getxattr(ProcName(fd).c_str(), name, value, size);
}

int Set(int fd, const std::string& name, const std::string& value) {
  if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) == 0) return 0;
  if (errno != EBADF) return -1;
  return setxattr(ProcName(fd).c_str(), name.c_str(), value.data(), value.size(), 0);
}

void Remove(int fd, const std::string& name) {
  if (fremovexattr(fd, name.c_str()) != 0 && errno == EBADF)
    removexattr(ProcName(fd).c_str(), name.c_str());
}

// 1 for the errors of a disk (or an attribute kind) that keeps no such attributes.
int NotKept(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == ENODATA;
}

int ReadNames(int fd, std::vector<std::string>& names) {
  std::vector<char> list;
  // The list can grow between the sizing call and the filling call (ERANGE), so each try sizes it
  // again; after five tries ERANGE is returned.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const ssize_t size = List(fd, nullptr, 0);
    if (size < 0) return NotKept(errno) ? 0 : errno;
    if (size == 0) return 0;
    list.resize(static_cast<size_t>(size));
    const ssize_t got = List(fd, list.data(), list.size());
    if (got >= 0) {
      // Each name ends in a NUL, so its length plus one steps to the next: "user.a\0user.bc\0"
      // gives "user.a" at 0 and "user.bc" at 7.
      for (size_t at = 0; at < static_cast<size_t>(got);) {
        names.emplace_back(list.data() + at);
        at += names.back().size() + 1;
      }
      return 0;
    }
    if (errno != ERANGE) return NotKept(errno) ? 0 : errno;
  }
  return ERANGE;
}

int ReadValue(int fd, const std::string& name, std::string& value) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const ssize_t size = Get(fd, name.c_str(), nullptr, 0);
    // Unlike ReadNames, every error is returned here, ENODATA included, which lets ReadXattrs skip
    // a name removed in the meantime.
    if (size < 0) return errno;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = Get(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

}  // namespace

int ReadXattrs(int fd, int scope, Xattrs& out) {
  out.clear();
  std::vector<std::string> names;
  if (const int error = ReadNames(fd, names); error != 0) return error;
  for (const std::string& name : names) {
    if (!Copied(name, scope)) continue;
    std::string value;
    const int error = ReadValue(fd, name, value);
    if (error == ENODATA) continue;  // removed meanwhile
    if (error != 0) return error;
    out.emplace_back(name, value);
  }
  // Pairs sort by name, then by value, so two reads of the same attributes compare equal with ==.
  std::sort(out.begin(), out.end());
  return 0;
}

int WriteXattrs(int fd, int scope, const Xattrs& wanted, int* aclGroup) {
  *aclGroup = -1;
  std::vector<std::string> names;
  // When the names can't be listed, nothing is removed, and the wanted attributes are still set.
  if (ReadNames(fd, names) == 0) {
    for (const std::string& name : names) {
      const auto same = [&name](const auto& item) { return item.first == name; };
      if (Copied(name, scope) && std::none_of(wanted.begin(), wanted.end(), same)) Remove(fd, name);
    }
  }
  for (const auto& [name, value] : wanted) {
    if (Set(fd, name, value) == 0) continue;
    const int error = errno;
    // The group bits of an access ACL that could not be set are reported through *aclGroup, even
    // when the error is then returned.
    if (name == kAclAccess) *aclGroup = AclGroupBits(wanted);
    // A disk, or an entry kind, that keeps no such attribute: the copy is as good as it gets.
    if (NotKept(error) || error == EPERM || error == EINVAL) continue;
    return error;
  }
  return 0;
}

int XattrsMatch(int fd, int scope, const Xattrs& wanted) {
  Xattrs have;
  if (ReadXattrs(fd, scope, have) != 0) return 0;
  if (have == wanted) return 1;
  // What the disk does not keep can't differ: each missing one must be one it refuses.
  for (const auto& item : wanted) {
    if (std::find(have.begin(), have.end(), item) != have.end()) continue;
    // A name that reads now, or reads as absent (ENODATA), is one the disk keeps, so its absence
    // from have is a real difference.
    if (Get(fd, item.first.c_str(), nullptr, 0) >= 0 || errno == ENODATA) return 0;
    if (!NotKept(errno)) return 0;
  }
  for (const auto& item : have) {
    const auto same = [&item](const auto& other) { return other.first == item.first; };
    if (std::none_of(wanted.begin(), wanted.end(), same)) return 0;
  }
  return 1;
}

int AclGroupWhereDropped(int fd, const Xattrs& wanted) {
  const int bits = AclGroupBits(wanted);
  if (bits < 0) return -1;
  // The bits are returned only when the target now has no readable access ACL.
  return Get(fd, kAclAccess, nullptr, 0) >= 0 ? -1 : bits;
}

int AclGroupBits(const Xattrs& attributes) {
  // The kernel's form: a 4-byte version, then entries of tag (2 bytes), permissions (2), id (4).
  const uint16_t kGroupObject = 0x04;
  for (const auto& [name, value] : attributes) {
    if (name != kAclAccess) continue;
    // Entries start after the 4-byte version, 8 bytes each, and a trailing part shorter than 8 is
    // skipped: a 28-byte value has entries at 4, 12 and 20.
    for (size_t at = 4; at + 8 <= value.size(); at += 8) {
      uint16_t tag = 0;
      uint16_t permissions = 0;
      std::memcpy(&tag, value.data() + at, 2);
      std::memcpy(&permissions, value.data() + at + 2, 2);
      if (tag == kGroupObject) return permissions & 7;
    }
  }
  return -1;
}
