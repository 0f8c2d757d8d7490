#include "engine/mount_facts_posix.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A mount the table does not tell of (unreadable, or gone since) grants as little as the worst.
const int kMountUnknown = kMountNoSuid | kMountForeignFuse;

std::mutex lock;
int tableRead = 0;
int tableUnreadable = 0;
std::map<uint64_t, int> factsById;
int foreignFuse = 0;

// The fields of a text split at any of the separators, empty ones left out. Plain string work:
// the table is read where descriptors may be scarce, and streams bring in locale machinery.
std::vector<std::string> Split(const std::string& text, const char* separators) {
  std::vector<std::string> fields;
  size_t start = text.find_first_not_of(separators);
  while (start != std::string::npos) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string::npos) end = text.size();
    fields.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(separators, end);
  }
  return fields;
}

// 1 when the comma-separated option list holds the option.
int HasOption(const std::string& options, const std::string& option) {
  for (const std::string& item : Split(options, ",")) {
    if (item == option) return 1;
  }
  return 0;
}

// The facts of one line of /proc/self/mountinfo: id, parent, major:minor, root, mount point,
// options, optional fields..., "-", type, source, super options.
void ReadLine(const std::string& line) {
  const std::vector<std::string> fields = Split(line, " \t\n");
  size_t dash = 6;
  while (dash < fields.size() && fields[dash] != "-") ++dash;
  if (fields.size() < 6 || dash + 3 >= fields.size()) return;
  int facts = HasOption(fields[5], "nosuid") ? kMountNoSuid : 0;
  const std::string& type = fields[dash + 1];
  if (type == "fuse" || type.rfind("fuse.", 0) == 0 || type == "fuseblk") {
    // The kernel notes who mounted it as user_id; only root's own is trusted.
    if (!HasOption(fields[dash + 3], "user_id=0")) facts |= kMountForeignFuse;
  }
  if (facts & kMountForeignFuse) foreignFuse = 1;
  factsById[std::strtoull(fields[0].c_str(), nullptr, 10)] = facts;
}

void ReadTable() {
  factsById.clear();
  foreignFuse = 0;
  std::FILE* table = std::fopen("/proc/self/mountinfo", "re");
  tableUnreadable = table == nullptr;
  if (table == nullptr) return;
  char* text = nullptr;
  size_t size = 0;
  while (getline(&text, &size, table) > 0) ReadLine(text);
  std::free(text);
  std::fclose(table);
  tableRead = 1;
}

// The mount id of the descriptor's entry and whether it is that mount's root; cached attributes
// only (AT_STATX_DONT_SYNC), so a FUSE driver is not asked.
int MountOf(int fd, uint64_t* id, int* isRoot) {
  struct statx st;
  if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_MNT_ID, &st) !=
          0 ||
      !(st.stx_mask & STATX_MNT_ID)) {
    return -1;
  }
  *id = st.stx_mnt_id;
  *isRoot = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
            (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  return 0;
}

int FactsById(uint64_t id) {
  std::lock_guard<std::mutex> hold(lock);
  if (!tableRead) ReadTable();
  auto found = factsById.find(id);
  if (found == factsById.end()) {
    // A mount made since the table was read.
    ReadTable();
    found = factsById.find(id);
  }
  return found == factsById.end() ? kMountUnknown : found->second;
}

}  // namespace

int MountFactsOf(int fd) {
  uint64_t id = 0;
  int isRoot = 0;
  return MountOf(fd, &id, &isRoot) == 0 ? FactsById(id) : kMountUnknown;
}

int IsForeignFuseRoot(int fd) {
  uint64_t id = 0;
  int isRoot = 0;
  if (MountOf(fd, &id, &isRoot) != 0 || !isRoot) return 0;
  return (FactsById(id) & kMountForeignFuse) != 0;
}

int AnyForeignFuse() {
  std::lock_guard<std::mutex> hold(lock);
  if (!tableRead) ReadTable();
  return foreignFuse || tableUnreadable;
}

void ForgetMountFacts() {
  std::lock_guard<std::mutex> hold(lock);
  tableRead = 0;
}
