#include <gtest/gtest.h>

#include "engine/failures.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

TEST(Prune, RemovesWhatTheSourceLacksAndKeepsTheRest) {
  WalkFixture f;
  MakeFolder(f.S("kept"));
  WriteFile(f.S("kept/a.txt"), "a");
  WriteFile(f.S("same.txt"), "s");
  // A newer, different target file with a counterpart stays: the prune never compares.
  WriteFile(f.T("same.txt"), "newer target", kBaseTime + 10 * kTick);
  MakeFolder(f.T("kept"));
  WriteFile(f.T("kept/a.txt"), "a");
  WriteFile(f.T("kept/gone.txt"), "x");
  MakeFolder(f.T("gone"));
  MakeFolder(f.T("gone/deeper"));
  WriteFile(f.T("gone/deeper/x.txt"), "x");
  WriteFile(f.T(".hidden-gone"), "h");
  MakeHidden(f.T(".hidden-gone"));

  f.Run(1);

  EXPECT_EQ(Snapshot(f.target), (Tree{"kept/", "kept/a.txt=a", "same.txt=newer target"}));
}

// With Synchronize Target an entry that changed its kind in the source takes its new kind in the
// backup in one run, whatever the times say, and the next runs find nothing to do.
TEST(Prune, KindChangesTakeTheSourcesKindInTheSameRun) {
  WalkFixture f;
  // A folder became a file, older than the folder the prune would leave behind.
  WriteFile(f.S("Reports"), "IMPORTANT", kBaseTime);
  MakeFolder(f.T("Reports"));
  MakeFolder(f.T("Reports/sub"));
  WriteFile(f.T("Reports/sub/x.txt"), "x");
  WriteFile(f.T("Reports/y.txt"), "y");
  SetWriteTime(f.T("Reports"), kBaseTime + 10 * kTick);
  // A file became a folder, below the top folder too.
  MakeFolder(f.S("was-file"));
  WriteFile(f.S("was-file/a.txt"), "a");
  MakeFolder(f.S("was-file/deeper"));
  WriteFile(f.S("was-file/deeper/b.txt"), "b");
  WriteFile(f.T("was-file"), "f", kBaseTime + 10 * kTick);
  MakeFolder(f.S("kept"));
  MakeFolder(f.T("kept"));
  WriteFile(f.S("kept/now-file"), "n", kBaseTime);
  MakeFolder(f.T("kept/now-file"));
  MakeFolder(f.S("kept/now-folder"));
  WriteFile(f.T("kept/now-folder"), "old", kBaseTime + 10 * kTick);

  for (int run = 1; run <= 3; ++run) {
    f.Run(1);
    EXPECT_EQ(f.result.failures.count, 0u) << "run " << run;
    EXPECT_EQ(Snapshot(f.target), Snapshot(f.source)) << "run " << run;
  }
  EXPECT_EQ(WriteTime(f.T("Reports")), kBaseTime);
}

TEST(Prune, WithoutSynchronizeNothingIsDeleted) {
  WalkFixture f;
  WriteFile(f.T("extra.txt"), "e");
  MakeFolder(f.T("extra"));
  f.Run(0);
  EXPECT_EQ(Snapshot(f.target), (Tree{"extra.txt=e", "extra/"}));
}

TEST(Prune, AMissingSourceDeletesNothing) {
  WalkFixture f;
  WriteFile(f.T("a.txt"), "a");
  MakeFolder(f.T("sub"));
  f.RunOn(f.box.Path("unplugged"), f.target, 1);
  EXPECT_EQ(Snapshot(f.target), (Tree{"a.txt=a", "sub/"}));
}

TEST(Prune, AfterAFullJobTargetEqualsSource) {
  WalkFixture f;
  MakeFolder(f.S("x"));
  MakeFolder(f.S("x/y"));
  WriteFile(f.S("x/y/1.txt"), "1");
  WriteFile(f.S("2.txt"), "2");
  MakeFolder(f.T("x"));
  WriteFile(f.T("x/old.txt"), "o");
  MakeFolder(f.T("old"));
  WriteFile(f.T("old/o.txt"), "o");
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), Snapshot(f.source));
}

TEST(Prune, OnlyTheExactNameCountsAmongManyNeighbours) {
  WalkFixture f;
  // Long names, so the source's listing comes in more than one read; every target name that
  // the source lacks sorts right beside one it has, or is a prefix or extension of it.
  const std::string stem(90, 'n');
  for (int i = 0; i < 600; ++i) {
    const std::string name = stem + std::to_string(1000 + 2 * i);
    WriteFile(f.S(name), "s");
    WriteFile(f.T(name), "s");
    WriteFile(f.T(stem + std::to_string(1000 + 2 * i + 1)), "gone");
    WriteFile(f.T(name + "x"), "gone");
    WriteFile(f.T(name.substr(0, name.size() - 1)), "gone");
  }
  f.confirmDeletes = 1;  // three in four target names go
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), Snapshot(f.source));
}

}  // namespace
