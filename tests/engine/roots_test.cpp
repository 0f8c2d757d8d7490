#include <gtest/gtest.h>

#include <filesystem>

#include "engine/fs.h"
#include "engine/walk_fixture.h"

namespace fs = std::filesystem;

namespace {

using Tree = std::vector<std::string>;

const char kEmptySource[] = "4 1 : not deleted, the source folder is empty";

TEST(EmptySource, AnEmptySourceRootNeverEmptiesTheBackup) {
  struct Case {
    const char* what;
    Tree source;  // "name/" a folder, else a file
    Tree target;
    Tree expectedTarget;
    std::vector<std::string> expectedFailures;
  };
  const Case cases[] = {
      {"empty source, full backup",
       {},
       {"a.txt", "sub/", "sub/b.txt"},
       {"a.txt=x", "sub/", "sub/b.txt=x"},
       {kEmptySource}},
      {"empty source, a backup of one empty folder", {}, {"sub/"}, {"sub/"}, {kEmptySource}},
      {"empty source, empty backup", {}, {}, {}, {}},
      {"empty source, only a leftover copy", {}, {MakeTempName()}, {}, {}},
      {"empty source, a file named like a temporary",
       {},
       {".plivex-tmp-aB3xY9"},
       {".plivex-tmp-aB3xY9=x"},
       {kEmptySource}},
      // Only the root counts: an empty folder below it is the user's own.
      {"empty source subfolder", {"sub/"}, {"sub/", "sub/b.txt"}, {"sub/"}, {}},
      {"one hidden entry is not empty", {".keep"}, {".keep", "a.txt"}, {".keep=x"}, {}},
  };
  for (const Case& c : cases) {
    WalkFixture f;
    for (const std::string& name : c.source) {
      name.back() == '/' ? MakeFolder(f.S(name)) : WriteFile(f.S(name), "x");
    }
    for (const std::string& name : c.target) {
      name.back() == '/' ? MakeFolder(f.T(name)) : WriteFile(f.T(name), "x");
    }
    f.Run(1);
    EXPECT_EQ(Snapshot(f.target), c.expectedTarget) << c.what;
    EXPECT_EQ(FailureLines(f.result.failures), c.expectedFailures) << c.what;
  }
}

// A root whose path comes to lead to another folder while the job has it open: the original moves
// aside and an empty folder takes its place, as an unmounted disk leaves its mount point.
void ReplaceFolder(const std::string& path, const std::string& aside) {
  fs::rename(fs::path(path), fs::path(aside));
  MakeFolder(path);
}

// Replaces a root at a point of the job: 0 once the roots are pinned (the files of the top
// folder meet it), 1 after the top folder's files (the tree meets it), 2 after the last folder of
// the tree (the prune meets it).
class ReplaceAt : public JobEvents {
 public:
  ReplaceAt(int point, std::string path, std::string aside)
      : point_(point), path_(std::move(path)), aside_(std::move(aside)) {}
  void OnRootsPinned(JobOrder&) override { Reached(); }
  void OnProgress(const JobCounts&, const std::string&) override { Reached(); }

 private:
  void Reached() {
    if (passed_++ == point_) ReplaceFolder(path_, aside_);
  }
  int point_;
  int passed_ = 0;
  std::string path_;
  std::string aside_;
};

TEST(MovedRoot, AReplacedRootStopsTheJobBeforeItWritesOrDeletes) {
  struct Case {
    const char* what;
    int replaceTarget;  // else the source
    int phase;          // 0 files of the top folder, 1 the tree, 2 the prune
    const char* expected;
  };
  const Case cases[] = {
      {"target, files", 1, 0, "5 1 : "}, {"target, tree", 1, 1, "5 1 : "},
      {"target, prune", 1, 2, "5 1 : "}, {"source, files", 0, 0, "5 0 : "},
      {"source, tree", 0, 1, "5 0 : "},  {"source, prune", 0, 2, "5 0 : "},
  };
  for (const Case& c : cases) {
    WalkFixture f;
    WriteFile(f.S("new.txt"), "n");
    MakeFolder(f.S("sub"));
    WriteFile(f.S("sub/new.txt"), "n");
    WriteFile(f.T("gone.txt"), "g");
    const std::string replaced = c.replaceTarget ? f.target : f.source;
    const std::string aside = f.box.Path("aside");
    // Before the tree and the prune the earlier walks have their work: make it none.
    if (c.phase >= 1) WriteFile(f.T("new.txt"), "n");
    if (c.phase == 2) {
      MakeFolder(f.T("sub"));
      WriteFile(f.T("sub/new.txt"), "n");
    }
    const Tree sourceBefore = Snapshot(f.source);
    const Tree targetBefore = Snapshot(f.target);
    ReplaceAt events(c.phase, replaced, aside);
    f.Run(1, &events);

    EXPECT_EQ(f.result.end, JobEnd::kRootMoved) << c.what;
    EXPECT_EQ(StopRequested(f.stop), 0) << c.what << ": a failure, not the user's stop";
    const std::vector<std::string> lines = FailureLines(f.result.failures);
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0].substr(0, 6), c.expected) << c.what;
    // Nothing landed in the folder now at the path, and both originals are as they were.
    EXPECT_EQ(Snapshot(replaced), Tree{}) << c.what;
    EXPECT_EQ(Snapshot(aside), c.replaceTarget ? targetBefore : sourceBefore) << c.what;
    EXPECT_EQ(Snapshot(c.replaceTarget ? f.source : f.target),
              c.replaceTarget ? sourceBefore : targetBefore)
        << c.what;
  }
}

TEST(MovedRoot, AJobWithNothingToWriteStillReportsAMovedRoot) {
  WalkFixture f;
  WriteFile(f.S("same.txt"), "s");
  WriteFile(f.T("same.txt"), "s");
  ReplaceAt events(0, f.source, f.box.Path("aside"));
  f.Run(1, &events);
  EXPECT_EQ(f.result.failures.count, 1u);
  EXPECT_EQ(f.result.end, JobEnd::kRootMoved);
  EXPECT_EQ(Snapshot(f.target), (Tree{"same.txt=s"}));
}

TEST(MovedRoot, AJobOnRootsInPlaceEndsWithoutAFailure) {
  WalkFixture f;
  WriteFile(f.S("new.txt"), "n");
  WriteFile(f.T("gone.txt"), "g");
  f.Run(1);
  EXPECT_EQ(f.result.end, JobEnd::kDone);
  EXPECT_EQ(StopRequested(f.stop), 0);
  EXPECT_EQ(f.result.failures.count, 0u);
  EXPECT_EQ(Snapshot(f.target), (Tree{"new.txt=n"}));
}

}  // namespace
