#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/sandbox.h"
#include "engine/paths.h"

namespace {

// Builds a chain of folders below `root` by descriptors, since no path reaches its bottom, each
// with a file; then takes every permission from the odd levels and writing from the even ones.
int BuildLockedChain(const std::string& root, int depth) {
  std::vector<int> levels = {open(root.c_str(), O_RDONLY | O_DIRECTORY)};
  const std::string name(40, 'd');
  for (int level = 0; level < depth && levels.back() >= 0; ++level) {
    const int fd = levels.back();
    const int file = openat(fd, "file.txt", O_WRONLY | O_CREAT, 0644);
    if (file < 0 || mkdirat(fd, name.c_str(), 0755) != 0) return 0;
    close(file);
    levels.push_back(openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY));
  }
  int built = levels.back() >= 0;
  for (size_t level = 1; level < levels.size(); ++level) {
    if (fchmod(levels[level], level % 2 ? 0 : 0500) != 0) built = 0;
  }
  for (int fd : levels) close(fd);
  return built;
}

// Root deletes whatever the modes say, so the removal runs as the user nobody, who must open up
// its own locked folders first, and goes far beyond the path length limit (120 x 41 bytes).
TEST(SandboxPosix, RemoveTreeOpensLockedFoldersBeyondThePathLimit) {
  Sandbox box;
  const std::string tree = box.Path("tree");
  MakeFolder(tree);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(box.Root().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(tree.c_str(), 65534, 65534), 0);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    if (!BuildLockedChain(tree, 120)) _exit(3);
    RemoveTree(tree);
    struct stat st;
    _exit(lstat(tree.c_str(), &st) == 0 ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the tree stayed; 2: no user nobody; 3: not built";
}

// Unmounts in teardown even when a check failed.
struct BindMount {
  std::string at;
  int made = 0;
  int error = 0;
  BindMount(const std::string& from, const std::string& to) : at(to) {
    made = mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) == 0;
    error = errno;
  }
  ~BindMount() {
    if (made) umount2(at.c_str(), MNT_DETACH);
  }
};

// What a link or a mount inside leads to is not the test's to delete.
TEST(SandboxPosix, RemoveTreeNeverGoesThroughALinkNorIntoAMount) {
  Sandbox box;
  MakeFolder(box.Path("outside"));
  WriteFile(box.Path("outside/precious.txt"), "p");
  const std::string tree = box.Path("tree");
  MakeFolder(tree);
  MakeFolder(box.Path("tree/sub"));
  ASSERT_EQ(symlink(box.Path("outside").c_str(), box.Path("tree/sub/link").c_str()), 0);
  MakeFolder(box.Path("tree/disk"));
  BindMount disk(box.Path("outside"), box.Path("tree/disk"));

  RemoveTree(tree);
  EXPECT_EQ(Snapshot(box.Path("outside")), (std::vector<std::string>{"precious.txt=p"}));
  if (!disk.made) GTEST_SKIP() << "no bind mount here: " << std::strerror(disk.error);
  EXPECT_EQ(Snapshot(tree), (std::vector<std::string>{"disk/", "disk/precious.txt=p"}))
      << "only the mount point stays";
}

}  // namespace
