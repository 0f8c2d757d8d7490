#pragma once
// Extended attributes of copies: the access and default ACLs, the user's own attributes and,
// where root runs the job, the security ones, as `cp -a` keeps them.
#include <string>
#include <utility>
#include <vector>

// Attributes by name, sorted.
using Xattrs = std::vector<std::pair<std::string, std::string>>;

// Which attributes a copy takes.
enum XattrScope {
  kXattrsUser = 0,      // ACLs and user.*
  kXattrsSecurity = 1,  // also security.* (root's jobs)
  kXattrsNoCaps = 2,    // with kXattrsSecurity: but no file capabilities (a nosuid source)
};

// Reads the attributes a copy takes of the entry open as `fd` (an O_PATH descriptor too): 0, or
// an errno. A disk without attributes has none.
int ReadXattrs(int fd, int scope, Xattrs& out);

// Gives the descriptor's entry exactly these attributes of the copied kinds, removing the others;
// an attribute the disk does not take is left out without a word. *aclGroup gets the group bits
// (0 to 7) of the access ACL's group entry when that ACL could not be set, else -1. 0, or errno.
int WriteXattrs(int fd, int scope, const Xattrs& wanted, int* aclGroup);

// 1 when the entry open as `fd` has the attributes `wanted` as far as its disk keeps them.
int XattrsMatch(int fd, int scope, const Xattrs& wanted);

// The group bits (0 to 7) of the access ACL in `wanted` where the entry open as `fd` lacks that
// ACL (its disk keeps none), else -1: its mode's group bits stand in for the ACL's group entry.
int AclGroupWhereDropped(int fd, const Xattrs& wanted);

// The group bits of the access ACL in `attributes` (its group entry, not the mask), or -1
// when there is none.
int AclGroupBits(const Xattrs& attributes);
