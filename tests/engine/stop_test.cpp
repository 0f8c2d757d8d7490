#include <gtest/gtest.h>

#include <thread>

#include "common/copy_gate.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

// The entries of a snapshot without their content, which may be megabytes.
Tree Names(const Tree& snapshot) {
  Tree names;
  for (const std::string& entry : snapshot) names.push_back(entry.substr(0, entry.find('=')));
  return names;
}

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

TEST(Stop, AStopDuringACopyKeepsTheOldFileAndLeavesNoTemporary) {
  WalkFixture f;
  WriteFile(f.T("big"), "old target", kBaseTime);
  // Larger than one kernel copy (8 MiB) and one read of the Windows copy (1 MiB): the stop
  // comes between two of them.
  WriteFile(f.S("big"), std::string(20 << 20, 'n'), kBaseTime + kTick);

  CloseCopyGate();
  std::thread worker([&] { f.Run(0); });
  const int held = WaitForCopyAtGate();
  // The copy is under way: its temporary exists, yet the stop must leave no trace of it.
  const int tempWhileHeld = CopyTempVisible(f.target);
  RequestStop(f.stop);
  OpenCopyGate();
  worker.join();

  ASSERT_EQ(held, 1) << "the job never reached a copy";
  EXPECT_EQ(tempWhileHeld, 1);
  EXPECT_EQ(f.result.end, JobEnd::kStoppedByUser);
  EXPECT_EQ(f.result.failures.count, 0u) << "a copy cut short by the user's stop is no failure";
  EXPECT_EQ(f.result.counts.filesCopied, 0u);
  EXPECT_TRUE(ReadFile(f.T("big")) == "old target") << "the old file is kept whole";
  EXPECT_EQ(WriteTime(f.T("big")), kBaseTime);
  EXPECT_EQ(CopyTempVisible(f.target), 0);
  EXPECT_EQ(Names(Snapshot(f.target)), Tree{"big"});
}

// Every thread of a job stops at a stop: each copy under way keeps the old file or none, no
// temporary stays in any folder, and nothing half-written is left.
TEST(Stop, AStopOnSeveralThreadsLeavesNoPartialFile) {
  WalkFixture f;
  const std::string data(1 << 20, 'n');
  const std::string copied = "big=" + data;
  for (int i = 0; i < 16; ++i) {
    // Not "f" + std::to_string(i): GCC 12 at -O3 warns of an overlap that cannot happen.
    const std::string folder = std::string("f").append(std::to_string(i));
    MakeFolder(f.S(folder));
    WriteFile(f.S(folder + "/big"), data, kBaseTime + kTick);
    if (i % 2 == 0) {
      MakeFolder(f.T(folder));
      WriteFile(f.T(folder + "/big"), "old target", kBaseTime);
    }
  }
  f.threads = 4;
  CloseCopyGate();
  std::thread worker([&] { f.Run(0); });
  const int held = WaitForCopyAtGate();
  RequestStop(f.stop);
  OpenCopyGate();
  worker.join();

  ASSERT_EQ(held, 1) << "the job never reached a copy";
  EXPECT_EQ(f.result.end, JobEnd::kStoppedByUser);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  for (int i = 0; i < 16; ++i) {
    const std::string folder = std::string("f").append(std::to_string(i));
    if (!PathExists(f.T(folder))) continue;
    EXPECT_EQ(CopyTempVisible(f.T(folder)), 0) << folder;
    for (const std::string& entry : Snapshot(f.T(folder))) {
      EXPECT_TRUE(entry == "big=old target" || entry == copied)
          << folder << " holds " << entry.substr(0, 40);
    }
  }
}

}  // namespace
