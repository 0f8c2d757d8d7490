#include "engine/stop.h"

void RequestStop(JobStop& stop) {
  stop.bits.fetch_or(1);
}
void StopForFailure(JobStop& stop) {
  stop.bits.fetch_or(2);
}
void ClearStop(JobStop& stop) {
  stop.bits.store(0);
}
int StopRequested(const JobStop& stop) {
  return stop.bits.load(std::memory_order_relaxed) != 0 ? 1 : 0;
}
int StopRequestedByUser(const JobStop& stop) {
  return (stop.bits.load(std::memory_order_relaxed) & 1) != 0 ? 1 : 0;
}
