/*
 * Sets, clears and reads a job's stop flag, one atomic store or load each.
 */
#include "engine/stop.h"

void RequestStop(JobStop& stop) {
  stop.requested.store(1);
}
void ClearStop(JobStop& stop) {
  stop.requested.store(0);
}
int StopRequested(const JobStop& stop) {
  return stop.requested.load(std::memory_order_relaxed);
}
