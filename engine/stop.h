#pragma once
// The stop of one job, owned by whoever runs it. Any thread, or a signal handler, may request it;
// the walks check it between entries and a file copy checks it while it copies, so a job ends
// promptly and leaves no partly written file behind.
#include <atomic>

struct JobStop {
  // Bit 1: the user's stop; bit 2: the job's own. Lock-free, so a signal handler may set it.
  std::atomic<int> bits{0};
};
static_assert(std::atomic<int>::is_always_lock_free);

// The user's stop (a close, a signal): whoever asked owns the job's end.
void RequestStop(JobStop& stop);
// The job stops itself because going on could harm the data (a root no longer leads to the folder
// the job started with). Unlike the user's stop, such a job still ends as a failed job.
void StopForFailure(JobStop& stop);
// Makes the stop ready for a new job.
void ClearStop(JobStop& stop);
// 1 after either stop.
int StopRequested(const JobStop& stop);
// 1 after the user's stop.
int StopRequestedByUser(const JobStop& stop);
