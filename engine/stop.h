#pragma once
// The user's stop of a job (a close, a signal), owned by whoever runs the job. Any thread, or a
// signal handler, may request it; the walks check it between entries and a file copy checks it
// while it copies, so a job ends promptly and leaves no partly written file behind.
#include <atomic>

struct JobStop {
  std::atomic<int> requested{0};  // lock-free, so a signal handler may set it
};
static_assert(std::atomic<int>::is_always_lock_free);

void RequestStop(JobStop& stop);
// Makes the stop ready for a new job.
void ClearStop(JobStop& stop);
// 1 once a stop was requested.
int StopRequested(const JobStop& stop);
