#include "engine/stop.h"

#include <atomic>

#include "engine/failures.h"

// Lock-free, so a signal handler may set it. Bit 1: the user's stop; bit 2: a failure's; bit 4:
// the copy's, for a full disk.
static std::atomic<int> stopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void RequestStop() {
  stopRequested.fetch_or(1);
}
void StopForFailure() {
  stopRequested.fetch_or(2);
}
void StopCopyForFullDisk() {
  if ((stopRequested.fetch_or(4) & 4) == 0) {
    NoteFailure(kFailStopped, kSideTarget, "", "the disk is full");
  }
}
void EndCopyStop() {
  stopRequested.fetch_and(~4);
}
void ClearStop() {
  stopRequested.store(0);
}
int StopRequested() {
  return stopRequested.load(std::memory_order_relaxed) != 0 ? 1 : 0;
}
int StopRequestedByUser() {
  return (stopRequested.load(std::memory_order_relaxed) & 1) != 0 ? 1 : 0;
}
