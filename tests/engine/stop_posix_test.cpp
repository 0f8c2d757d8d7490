/*
 * Holds a job's copy at the gate, checks that its temporary is visible, requests a stop and then
 * opens the gate. The job must end as stopped by the user with no failure, and the old target must
 * keep its contents and write time, with no temporary left.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/copy_gate.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

TEST(StopPosix, AStopDuringACopyKeepsTheOldFileAndLeavesNoTemporary) {
  WalkFixture f;
  WriteFile(f.T("big"), "old target", kBaseTime);
  WriteFile(f.S("big"), std::string(3 << 20, 'n'), kBaseTime + kTick);

  CloseCopyGate();
  std::thread worker([&] { f.Run(0); });
  const int held = WaitForCopyAtGate();
  // The copy is under way: its temporary exists, yet the stop must leave no trace of it.
  const int tempWhileHeld = CopyTempVisible(f.target);
  // The stop is requested before the gate opens, so the copy meets it as soon as it resumes.
  RequestStop(f.stop);
  OpenCopyGate();
  worker.join();

  ASSERT_EQ(held, 1) << "the job never reached a copy";
  EXPECT_EQ(tempWhileHeld, 1);
  EXPECT_EQ(f.result.end, JobEnd::kStoppedByUser);
  EXPECT_EQ(f.result.failures.count, 0u) << "a copy cut short by the user's stop is no failure";
  EXPECT_EQ(ReadFile(f.T("big")), "old target");
  EXPECT_EQ(WriteTime(f.T("big")), kBaseTime);
  EXPECT_EQ(CopyTempVisible(f.target), 0);
  EXPECT_EQ(Snapshot(f.target), (Tree{"big=old target"}));
}

}  // namespace
