#pragma once
// The stop flag of a running job. Any thread, or a signal handler, may request a stop; the walks
// check it between entries and a file copy checks it while it copies, so a job ends promptly
// and leaves no partly written file behind.

// The user's stop (a close, a signal): whoever asked owns the job's end.
void RequestStop();
// The job stops itself because going on could harm the data (a root no longer leads to the folder
// the job started with). Unlike the user's stop, such a job still ends as a failed job.
void StopForFailure();
// The target's disk is full: the copy goes no further (every later file would fail the same
// way, one line each) and the job ends as a failed one, noted once as stopped at the target.
// The prune may still run, as it frees space (EndCopyStop).
void StopCopyForFullDisk();
// Lifts the full disk's stop once the copy is over; any other stop stays.
void EndCopyStop();
void ClearStop();
// 1 after either stop.
int StopRequested();
// 1 after the user's stop.
int StopRequestedByUser();
