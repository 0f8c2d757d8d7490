#include <gtest/gtest.h>

#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

TEST(Stop, AStopRequestedBeforeTheWalksCopiesAndDeletesNothing) {
  WalkFixture f;
  WriteFile(f.S("a.txt"), "a");
  MakeFolder(f.S("sub"));
  WriteFile(f.T("extra.txt"), "e");
  std::string source = f.source;
  std::string target = f.target;
  RequestStop();
  CopyChangedFiles(source, target);
  CopyTree(source, target);
  PruneTarget(target, source);
  ClearStop();
  EXPECT_EQ(Snapshot(f.target), (Tree{"extra.txt=e"}));
}

}  // namespace
