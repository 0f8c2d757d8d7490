#include "common/sandbox.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/paths.h"

namespace {

// A sandbox that cannot make its folder must stop the test: going on with the bare relative
// paths would copy and prune at the file system's root.
TEST(Sandbox, AFolderThatCannotBeMadeStopsTheTestWithTheReason) {
  Sandbox outer;
  WriteFile(outer.Path("a-file"), "x");
  for (const std::string& parent : {outer.Path("missing"), outer.Path("a-file")}) {
    std::string message;
    try {
      Sandbox box(parent);
      message = "made " + box.Root();
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
    EXPECT_EQ(message.rfind("the test's temporary folder could not be made in " + parent + ": ", 0),
              0u)
        << message;
  }
  EXPECT_EQ(Snapshot(outer.Root()), (std::vector<std::string>{"a-file=x"}));
}

// Names a shell would split, expand or take for options, and entries the platform guards.
TEST(Sandbox, RemoveTreeTakesEveryNameAndGuardedFiles) {
  Sandbox box;
  const std::string tree = box.Path("it's a $(tree)");
  MakeFolder(tree);
  for (const char* name : {"it's", "$(touch made-by-a-shell)", " -rf", "a;b", "`x`"}) {
    MakeFolder(tree + kSeparator + name);
    WriteFile(tree + kSeparator + name + kSeparator + name, name);
  }
  WriteFile(tree + kSeparator + ".guarded", "g");
  MakeHiddenReadOnly(tree + kSeparator + ".guarded");
  RemoveTree(tree);
  EXPECT_EQ(PathExists(tree), 0);
  EXPECT_EQ(Snapshot(box.Root()), std::vector<std::string>{});
}

}  // namespace
