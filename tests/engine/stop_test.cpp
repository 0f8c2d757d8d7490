#include <gtest/gtest.h>

#include <thread>

#include "engine/copy_gate.h"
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

TEST(Stop, AStopDuringACopyKeepsTheOldFileAndLeavesNoTemporary) {
  WalkFixture f;
  WriteFile(f.T("big"), "old target", kBaseTime);
  WriteFile(f.S("big"), std::string(3 << 20, 'n'), kBaseTime + kTick);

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
  EXPECT_EQ(ReadFile(f.T("big")), "old target");
  EXPECT_EQ(WriteTime(f.T("big")), kBaseTime);
  EXPECT_EQ(CopyTempVisible(f.target), 0);
  EXPECT_EQ(Snapshot(f.target), (Tree{"big=old target"}));
}

// Every thread of a job stops at a stop: each copy under way keeps the old file or none, no
// temporary stays in any folder, and nothing half-written is left.
TEST(Stop, AStopOnSeveralThreadsLeavesNoPartialFile) {
  WalkFixture f;
  const std::string data(1 << 20, 'n');
  for (int i = 0; i < 16; ++i) {
    const std::string folder = "f" + std::to_string(i) + "/";
    MakeFolder(f.S(folder));
    WriteFile(f.S(folder + "big"), data, kBaseTime + kTick);
    if (i % 2 == 0) {
      MakeFolder(f.T(folder));
      WriteFile(f.T(folder + "big"), "old target", kBaseTime);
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
    const std::string folder = "f" + std::to_string(i);
    if (!PathExists(f.T(folder))) continue;
    EXPECT_EQ(CopyTempVisible(f.T(folder)), 0) << folder;
    for (const std::string& entry : Snapshot(f.T(folder))) {
      EXPECT_TRUE(entry == "big=old target" || entry == "big=" + data)
          << folder << " holds " << entry.substr(0, 40);
    }
  }
}

}  // namespace
