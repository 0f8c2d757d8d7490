#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/walk_fixture.h"

namespace {

const int kDepth = 2000;
// Long names take the paths far beyond PATH_MAX (2,000 x 21 bytes).
std::string LevelName(int level) {
  return "level-" + std::to_string(level) + "-of-the-deep-tree";
}

// Builds the chain below `root` with descriptors, since no path reaches its bottom.
void BuildDeepTree(const std::string& root) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < kDepth && fd >= 0; ++level) {
    const std::string name = LevelName(level);
    mkdirat(fd, name.c_str(), 0755);
    const int file = openat(fd, "file.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) {
      const std::string content = std::to_string(level);
      if (write(file, content.data(), content.size()) < 0) break;
      const struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
      futimens(file, times);
      close(file);
    }
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  if (fd >= 0) close(fd);
}

// The deepest level that holds its file with the right content, walking down from the root.
int DepthReached(const std::string& root) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  int level = 0;
  for (; level < kDepth && fd >= 0; ++level) {
    char content[16] = {};
    const int file = openat(fd, "file.txt", O_RDONLY);
    if (file < 0) break;
    const ssize_t got = read(file, content, sizeof content - 1);
    close(file);
    if (got <= 0 || std::to_string(level) != content) break;
    const int next = openat(fd, LevelName(level).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    close(fd);
    fd = next;
  }
  if (fd >= 0) close(fd);
  return level;
}

// Levels of the chain below `root` that hold an entry `name`, walking down by descriptors.
int LevelsHolding(const std::string& root, const char* name) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  int holding = 0;
  for (int level = 0; level < kDepth && fd >= 0; ++level) {
    struct stat st;
    holding += fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    const int next = openat(fd, LevelName(level).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    close(fd);
    fd = next;
  }
  if (fd >= 0) close(fd);
  return holding;
}

// Puts an empty file `name` at every level of the chain below `root`.
void PlaceAtEveryLevel(const std::string& root, const char* name) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < kDepth && fd >= 0; ++level) {
    const int file = openat(fd, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) close(file);
    const int next = openat(fd, LevelName(level).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    close(fd);
    fd = next;
  }
  if (fd >= 0) close(fd);
}

TEST(DeepTreePosix, IsCopiedAndPrunedCompletelyWithFewDescriptors) {
  WalkFixture f;
  BuildDeepTree(f.source);
  // Far fewer descriptors than levels: the walks must not hold one per level. The hard limit
  // too, which a job raises the soft one to (each test runs in a process of its own, and root
  // may raise it back).
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit tight = saved;
  tight.rlim_cur = 200;
  tight.rlim_max = 200;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);

  f.Run(1);
  const int copied = DepthReached(f.target);
  // Where a level's listing gives this file after the subfolder, the prune meets it only on
  // its way back up, through descriptors it closed and reopened.
  PlaceAtEveryLevel(f.target, "target-only.txt");

  // The source loses the lower half of the chain: the prune removes it from the target too.
  int fd = open(f.source.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < kDepth / 2 && fd >= 0; ++level) {
    const int next = openat(fd, LevelName(level).c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  ASSERT_GE(fd, 0);
  ASSERT_EQ(renameat(fd, "file.txt", fd, "renamed.txt"), 0);
  close(fd);
  f.confirmDeletes = 1;  // half the chain and more goes
  f.Run(1);
  const int pruned = DepthReached(f.target);
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(copied, kDepth);
  EXPECT_EQ(pruned, kDepth / 2);
  EXPECT_EQ(LevelsHolding(f.target, "target-only.txt"), 0);

  // And a whole deep folder the source lacks goes in one delete.
  ShellDelete(f.S(LevelName(0)));
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), (std::vector<std::string>{"file.txt=0"}));
}

}  // namespace
