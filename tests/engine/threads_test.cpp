// A job on several threads does what it does on one: the same tree, the same report.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

// Hears which threads finished folders.
class Workers : public JobEvents {
 public:
  void OnProgress(const JobCounts&, const std::string&) override {
    std::lock_guard<std::mutex> hold(lock);
    threads.insert(std::this_thread::get_id());
  }
  std::mutex lock;
  std::set<std::thread::id> threads;
};

// Many small folders, with things the job can't do spread across them: a target folder where the
// source has a file, a target file where the source has a folder, both kept without Synchronize
// Target and replaced with it; and target entries the source lacks, for the prune.
void MakeBusyTree(const WalkFixture& f, const std::string& target) {
  for (int a = 0; a < 24; ++a) {
    const std::string top = "top" + std::to_string(a) + "/";
    MakeFolder(f.S(top));
    MakeFolder(target + "/" + top);
    for (int b = 0; b < 6; ++b) {
      const std::string folder = top + "sub" + std::to_string(b) + "/";
      MakeFolder(f.S(folder));
      for (int c = 0; c < 5; ++c) {
        const std::string file = folder + "file" + std::to_string(c) + ".txt";
        WriteFile(f.S(file), file, kBaseTime + kTick);
      }
      if ((a + b) % 5 == 0) {
        MakeFolder(target + "/" + folder);
        MakeFolder(target + "/" + folder + "file2.txt");
        WriteFile(target + "/" + folder + "gone.txt", "stale");
      }
      if ((a * b) % 7 == 3) WriteFile(target + "/" + folder, "a file where a folder goes");
    }
  }
}

TEST(Threads, ManyFoldersWithFailuresGiveTheSameTreeAndReportOnOneThreadAndOnSeveral) {
  WalkFixture f;
  const std::string one = f.box.Path("one-thread");
  const std::string several = f.box.Path("eight-threads");
  MakeFolder(one);
  MakeFolder(several);
  MakeBusyTree(f, one);
  MakeBusyTree(f, several);
  ASSERT_EQ(Snapshot(one), Snapshot(several));

  for (int synchronize = 0; synchronize <= 1; ++synchronize) {
    f.threads = 1;
    const JobResult byOne = f.RunOn(f.source, one, synchronize);
    Workers workers;
    f.threads = 8;
    const JobResult byEight = f.RunOn(f.source, several, synchronize, &workers);

    EXPECT_EQ(byOne.threads, 1);
    EXPECT_EQ(byEight.threads, 8);
    EXPECT_GT(workers.threads.size(), 1u) << "no folder was handed to another thread";
    EXPECT_EQ(Snapshot(several), Snapshot(one)) << "synchronize " << synchronize;
    EXPECT_EQ(FailureLines(byEight.failures), FailureLines(byOne.failures));
    EXPECT_EQ(byEight.failures.count, byOne.failures.count);
    EXPECT_EQ(byEight.counts.filesCopied, byOne.counts.filesCopied);
    EXPECT_EQ(byEight.counts.foldersCreated, byOne.counts.foldersCreated);
    EXPECT_EQ(byEight.counts.entriesDeleted, byOne.counts.entriesDeleted);
    EXPECT_EQ(byEight.counts.entriesChecked, byOne.counts.entriesChecked);
    if (synchronize == 0) {
      EXPECT_GT(byOne.failures.count, 20u) << "the tree must hold failures in many folders";
    } else {
      EXPECT_EQ(byOne.failures.count, 0u) << FailureList(byOne.failures);
      EXPECT_EQ(Snapshot(one), Snapshot(f.source));
    }
  }
}

}  // namespace
