// The job's record of what it could not do: bookkeeping, and what the walks put in it on real
// trees that can't be fully copied.
#include "engine/failures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/fs.h"
#include "engine/walk_fixture.h"

namespace {

TEST(Failures, TheFirstThousandAreKeptAndTheRestCounted) {
  FailureRecord record;
  int added = 0;
  for (int i = 0; i < 1500; ++i) {
    Failure failure;
    failure.path = std::string("f").append(std::to_string(i));
    failure.reason = "reason";
    added += RecordFailure(record, failure);
    // The same item twice in a row is one failure.
    added += RecordFailure(record, failure);
  }
  EXPECT_EQ(added, 1500);
  EXPECT_EQ(record.report.count, 1500u);
  ASSERT_EQ(record.report.items.size(), kFailuresKeptInFull);
  EXPECT_EQ(record.report.items.front().path, "f0");
  EXPECT_EQ(record.report.items.back().path, "f999");
}

// Hears every failure a job notes, kept in its result or only counted.
class Heard : public JobEvents {
 public:
  void OnFailure(const Failure& failure) override { paths.push_back(failure.path); }
  std::vector<std::string> paths;
};

// Files and folders the target holds under the same name but of the other kind can't take the
// copy on any platform; the walk notes each and goes on.
TEST(Failures, TheWalksNoteEachItemTheyCouldNotCopyOrCreate) {
  WalkFixture f;
  MakeFolder(f.S("sub"));
  WriteFile(f.S("sub/blocked.txt"), "new", kBaseTime + 10);
  MakeFolder(f.T("sub"));
  MakeFolder(f.T("sub/blocked.txt"));
  SetWriteTime(f.T("sub/blocked.txt"), kBaseTime);
  MakeFolder(f.S("folder"));
  WriteFile(f.S("folder/inside.txt"), "i");
  WriteFile(f.T("folder"), "a file where the source has a folder", kBaseTime + 100);
  WriteFile(f.S("fine.txt"), "fine");

  Heard heard;
  f.Run(0, &heard);

  FailureReport report = f.result.failures;
  EXPECT_EQ(heard.paths.size(), 2u) << "the events hear each item";
  ASSERT_EQ(report.count, 2u);
  // In the listing's order, which the platform chooses.
  std::sort(report.items.begin(), report.items.end(),
            [](const Failure& a, const Failure& b) { return a.path < b.path; });
  const std::string sep(1, kSeparator);
  EXPECT_EQ(report.items[0].action, FailureAction::kCreate);
  EXPECT_EQ(report.items[0].side, FailureSide::kTarget);
  EXPECT_EQ(report.items[0].path, "folder");
  EXPECT_EQ(report.items[1].action, FailureAction::kCopy);
  EXPECT_EQ(report.items[1].side, FailureSide::kSource);
  EXPECT_EQ(report.items[1].path, "sub" + sep + "blocked.txt");
  for (const Failure& failure : report.items) {
    EXPECT_FALSE(failure.reason.empty()) << failure.path << " has the platform's reason";
  }
  EXPECT_EQ(ReadFile(f.T("fine.txt")), "fine");
}

TEST(Failures, AJobThatDoesEverythingNotesNothing) {
  WalkFixture f;
  MakeFolder(f.S("sub"));
  WriteFile(f.S("sub/a.txt"), "a");
  WriteFile(f.T("stale.txt"), "s");
  f.Run(1);
  EXPECT_EQ(f.result.failures.count, 0u);
  EXPECT_EQ(f.result.end, JobEnd::kDone);
  EXPECT_EQ(Snapshot(f.target), (std::vector<std::string>{"sub/", "sub/a.txt=a"}));
}

// A file deleted from the source after its folder was listed has nothing left to back up.
TEST(Failures, ASourceFileDeletedWhileTheJobRunsIsNoFailure) {
  WalkFixture f;
  WriteFile(f.S("gone.txt"), "g");
  FsFolder* source = FsOpenRoot(f.source);
  FsFolder* target = FsOpenRoot(f.target);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  std::vector<FsEntry> entries;
  ASSERT_EQ(FsList(source, 0, 1, entries), 0);
  const auto listed = std::find_if(entries.begin(), entries.end(),
                                   [](const FsEntry& e) { return e.name == "gone.txt"; });
  ASSERT_NE(listed, entries.end());
  RemoveTree(f.S("gone.txt"));
  JobStop stop;
  EXPECT_EQ(FsCopy(source, *listed, target, stop), kFsCopyVanished);
  FsClose(target);
  FsClose(source);
  EXPECT_TRUE(Snapshot(f.target).empty());
}

}  // namespace
