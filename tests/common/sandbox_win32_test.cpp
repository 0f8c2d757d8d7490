#include <gtest/gtest.h>

#include "common/host_files_win32.h"
#include "common/sandbox.h"
#include "engine/paths.h"

namespace {

TEST(SandboxWin32, RemoveTreeGoesBeyondMaxPath) {
  Sandbox box;
  const std::string bottom = box.Path("deep") + MakeDeepFolder(box.Path("deep"), 600);
  WriteFile(bottom + "\\guarded.txt", "x");
  MakeHiddenReadOnly(bottom + "\\guarded.txt");
  ASSERT_EQ(PathExists(bottom + "\\guarded.txt"), 1);
  RemoveTree(box.Path("deep"));
  EXPECT_EQ(PathExists(box.Path("deep")), 0);
}

// Under wine a link of the host is seen as a junction: what it leads to is not the test's.
TEST(SandboxWin32, RemoveTreeNeverGoesThroughALink) {
  Sandbox box;
  if (HostPathOf(box.Root()).empty()) GTEST_SKIP() << "needs wine, to make a host's link";
  MakeFolder(box.Path("outside"));
  WriteFile(box.Path("outside\\precious.txt"), "p");
  MakeFolder(box.Path("tree"));
  const std::string hostLink = HostPathOf(box.Path("tree")) + "/link";
  ASSERT_EQ(HostSymlink(HostPathOf(box.Path("outside")), hostLink), 0);
  RemoveTree(box.Path("tree"));
  EXPECT_EQ(Snapshot(box.Path("outside")), (std::vector<std::string>{"precious.txt=p"}));
  HostUnlink(hostLink);
}

}  // namespace
