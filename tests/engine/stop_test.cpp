#include <gtest/gtest.h>

#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

TEST(Stop, AStopRequestedBeforeTheWalksCopiesAndDeletesNothing) {
  WalkFixture f;
  WriteFile(f.S("a.txt"), "a");
  MakeFolder(f.S("sub"));
  WriteFile(f.T("extra.txt"), "e");
  RequestStop(f.stop);
  f.Run(1);
  EXPECT_EQ(f.result.end, JobEnd::kStoppedByUser);
  EXPECT_EQ(f.result.failures.count, 0u);
  EXPECT_EQ(Snapshot(f.target), (Tree{"extra.txt=e"}));
}

}  // namespace
