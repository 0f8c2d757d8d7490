#include <gtest/gtest.h>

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

TEST(Prune, KindMismatchesKeepTheNameAndEmptyAFolderBelowAFile) {
  WalkFixture f;
  // Target file, source folder of that name: the file stays.
  MakeFolder(f.S("was-file"));
  WriteFile(f.T("was-file"), "f", kBaseTime);
  // Target folder, source file of that name: the folder stays, but nothing exists below a file.
  WriteFile(f.S("was-folder"), "s", kBaseTime);
  MakeFolder(f.T("was-folder"));
  MakeFolder(f.T("was-folder/sub"));
  WriteFile(f.T("was-folder/sub/x.txt"), "x");
  WriteFile(f.T("was-folder/y.txt"), "y");
  SetWriteTime(f.T("was-folder"), kBaseTime + 10 * kTick);

  f.Run(1);

  EXPECT_EQ(Snapshot(f.target), (Tree{"was-file=f", "was-folder/"}));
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
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), Snapshot(f.source));
}

}  // namespace
