// The job's record of what it could not do: bookkeeping, and what the walks put in it on real
// trees that can't be fully copied.
#include "engine/failures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/fs.h"
#include "engine/walk_fixture.h"

namespace {

// Noted last path first, as threads may note them: the ten thousand kept are the first by path,
// and memory stays bounded while they come.
TEST(Failures, TenThousandAreKeptFirstByPathAndTheRestCounted) {
  FailureRecord record;
  int added = 0;
  size_t most = 0;
  const int noted = 5 * static_cast<int>(kFailuresKeptInFull);
  for (int i = noted - 1; i >= 0; --i) {
    Failure failure;
    failure.path = std::to_string(100000 + i);
    failure.kind = FailureKind::kSystem;
    added += RecordFailure(record, failure);
    // The same item twice in a row is one failure.
    added += RecordFailure(record, failure);
    most = std::max(most, record.report.items.size());
  }
  SortFailures(record.report);
  EXPECT_EQ(added, noted);
  EXPECT_EQ(record.report.count, static_cast<uint64_t>(noted));
  EXPECT_LE(most, 2 * kFailuresKeptInFull);
  ASSERT_EQ(record.report.items.size(), kFailuresKeptInFull);
  EXPECT_EQ(record.report.items.front().path, "100000");
  EXPECT_EQ(record.report.items.back().path, std::to_string(100000 + kFailuresKeptInFull - 1));
  EXPECT_TRUE(std::is_sorted(record.report.items.begin(), record.report.items.end(),
                             [](const Failure& a, const Failure& b) { return a.path < b.path; }));
}

// Hears every failure a job notes, kept in its result or only counted.
class Heard : public JobEvents {
 public:
  void OnFailure(const Failure& failure) override { paths.push_back(failure.path); }
  std::vector<std::string> paths;
};

// Without Synchronize Target, a target entry of the other kind stays, and every run says so
// whatever the times: a later source file never gets copied over a folder, nor a folder created
// over a file.
TEST(Failures, KindChangesWithoutSynchronizeStayAndAreNotedOnEveryRun) {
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
  const std::string sep(1, kSeparator);
  const std::vector<std::string> expected = {
      "folder: the target has a file where the source has a folder; only Synchronize Target "
      "replaces it",
      "sub" + sep +
          "blocked.txt: the target has a folder where the source has a file; only "
          "Synchronize Target replaces it"};

  for (int run = 1; run <= 3; ++run) {
    Heard heard;
    f.Run(0, &heard);
    EXPECT_EQ(heard.paths.size(), 2u) << "the events hear each item";
    std::vector<std::string> noted;
    for (const Failure& failure : f.result.failures.items) {
      EXPECT_EQ(failure.action, FailureAction::kKept) << failure.path;
      EXPECT_EQ(failure.side, FailureSide::kTarget) << failure.path;
      noted.push_back(failure.path + ": " + FailureReason(failure));
    }
    // In the listing's order, which the platform chooses.
    std::sort(noted.begin(), noted.end());
    EXPECT_EQ(noted, expected) << "run " << run;
    EXPECT_EQ(
        Snapshot(f.target),
        (std::vector<std::string>{"fine.txt=fine", "folder=a file where the source has a folder",
                                  "sub/", "sub/blocked.txt/"}))
        << "run " << run;
  }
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
  FsError error;
  WalkFixture f;
  WriteFile(f.S("gone.txt"), "g");
  FsFolder* source = FsOpenRoot(f.source, error);
  FsFolder* target = FsOpenRoot(f.target, error);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  std::vector<FsEntry> entries;
  ASSERT_EQ(FsList(source, 0, 1, entries, error), 0);
  const auto listed = std::find_if(entries.begin(), entries.end(),
                                   [](const FsEntry& e) { return e.name == "gone.txt"; });
  ASSERT_NE(listed, entries.end());
  RemoveTree(f.S("gone.txt"));
  JobStop stop;
  EXPECT_EQ(FsCopy(source, *listed, target, stop, error), kFsCopyVanished);
  FsClose(target);
  FsClose(source);
  EXPECT_TRUE(Snapshot(f.target).empty());
}

}  // namespace
