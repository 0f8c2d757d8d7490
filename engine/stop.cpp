#include "engine/stop.h"

#include <atomic>

// Lock-free, so a signal handler may set it.
static std::atomic<int> stopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void RequestStop() {
  stopRequested.store(1);
}
void ClearStop() {
  stopRequested.store(0);
}
int StopRequested() {
  return stopRequested.load(std::memory_order_relaxed);
}
