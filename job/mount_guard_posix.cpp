/*
 * Finds, on Linux, the folders of the source whose disk is listed to be mounted, or was mounted at
 * the last run, but is not mounted now. Disks to mount come from /etc/fstab and the systemd unit
 * folders, and current mounts come from /proc/self/mountinfo. All of them are compared against the
 * source as RealFolder gives it, so the state that SaveMountState writes and LoadMountState reads
 * holds paths relative to that root.
 */
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "job/mount_guard.h"
#include "job/real_folder.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the system's mount units live; those made from fstab are read from fstab itself.
const char* const kUnitFolders[] = {"/etc/systemd/system", "/run/systemd/system",
                                    "/usr/lib/systemd/system", "/lib/systemd/system"};

std::vector<std::string> ListedMountPoints() {
  std::vector<std::string> points = FstabMountPoints(ReadText("/etc/fstab"));
  for (const char* folder : kUnitFolders) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) continue;
    while (const struct dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // Only names ending in ".mount" with at least one character before it are read. A unit found
      // in several folders is listed more than once, and ListedButNotMounted keeps each folder
      // once.
      if (name.size() < 7 || name.compare(name.size() - 6, 6, ".mount") != 0) continue;
      const std::string where = MountUnitWhere(ReadText(std::string(folder) + "/" + name));
      if (!where.empty()) points.push_back(where);
    }
    closedir(dir);
  }
  return points;
}

std::string SourceRoot(const std::string& source) {
  std::string root = RealFolder(source);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string Join(const std::string& root, const std::string& relative) {
  if (relative.empty()) return root;
  // A root of "/" already ends in the separator: "/" and "mnt" give "/mnt".
  return root == "/" ? root + relative : root + "/" + relative;
}

// 1 when nothing is there at all: some mounters make a disk's folder and remove it with the disk.
int Gone(const std::string& path) {
  struct stat entry;
  return lstat(path.c_str(), &entry) != 0 && errno == ENOENT;
}

// 1 when the folder exists and lies on the same disk as its parent: no disk is mounted on it.
int OnParentsDisk(const std::string& path) {
  struct stat folder, parent;
  if (lstat(path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return 0;
  if (lstat((path + "/..").c_str(), &parent) != 0) return 0;
  // The inode test keeps "/" out, because its ".." is itself. Since lstat is used, a link to a
  // folder counts as no folder.
  return folder.st_dev == parent.st_dev && folder.st_ino != parent.st_ino;
}

}  // namespace

std::vector<std::string> UnmountedSourceFolders(const std::string& source,
                                                const std::vector<std::string>& remembered) {
  const std::string root = SourceRoot(source);
  std::vector<std::string> folders = ListedButNotMounted(
      root, ListedMountPoints(), MountinfoPoints(ReadText("/proc/self/mountinfo")));
  for (const std::string& relative : remembered) {
    const std::string path = Join(root, relative);
    // A remembered point is held back when it is now a plain folder on its parent's disk, or when
    // it has vanished. A vanished source root itself is not held back here.
    if (!OnParentsDisk(path) && !(Gone(path) && !relative.empty())) continue;
    if (std::find(folders.begin(), folders.end(), relative) == folders.end()) {
      folders.push_back(relative);
    }
  }
  return folders;
}

std::vector<std::string> LoadMountState(const std::string& statePath, const std::string& source) {
  if (statePath.empty()) return {};
  return ReadMountState(ReadText(statePath), SourceRoot(source));
}

void SaveMountState(const std::string& statePath, const std::string& source,
                    const std::vector<std::string>& heldBack) {
  if (statePath.empty()) return;
  const std::string root = SourceRoot(source);
  std::vector<std::string> points = heldBack;
  // Every point now mounted at or below the root is added after those held back, each once. The
  // root itself becomes "" when it is a mount point.
  for (const std::string& point : MountinfoPoints(ReadText("/proc/self/mountinfo"))) {
    std::string relative;
    if (RelativeBelow(root, point, relative) &&
        std::find(points.begin(), points.end(), relative) == points.end()) {
      points.push_back(relative);
    }
  }
  WriteMountState(statePath, MountStateText(root, points));
}
