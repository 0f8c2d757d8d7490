#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

// The platform's own copy cannot be held at a gate here, so the stop is timed against a copy
// large enough to be seen running.
TEST(Stop, AStopDuringALargeCopyKeepsTheOldFileAndLeavesNoTemporary) {
  WalkFixture f;
  WriteFile(f.T("big"), "old target", kBaseTime);
  MakeLargeFile(f.S("big"), kLargeCopySize, kBaseTime + kTick);

  std::atomic<int> finished{0};
  std::thread worker([&] {
    f.Run(0);
    finished.store(1);
  });
  // Polls for the temporary; the deadline only bounds a broken run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int seen = 0;
  while (!finished.load() && std::chrono::steady_clock::now() < deadline) {
    if (CopyTempVisible(f.target)) {
      seen = 1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  RequestStop(f.stop);
  worker.join();

  ASSERT_EQ(seen, 1) << "the copy ended before its temporary was seen";
  EXPECT_EQ(ReadFile(f.T("big")), "old target");
  EXPECT_EQ(WriteTime(f.T("big")), kBaseTime);
  EXPECT_EQ(CopyTempVisible(f.target), 0);
  EXPECT_EQ(Snapshot(f.target), (Tree{"big=old target"}));
}

}  // namespace
