#pragma once
// The stop flag of a running job. Any thread, or a signal handler, may request a stop; the walks
// check it between entries and a file copy checks it while it copies, so a job ends promptly
// and leaves no partly written file behind.

// The user's stop (a close, a signal): whoever asked owns the job's end.
void RequestStop();
// The job stops itself because going on could harm the data (a root no longer leads to the folder
// the job started with). Unlike the user's stop, such a job still ends as a failed job.
void StopForFailure();
void ClearStop();
// 1 after either stop.
int StopRequested();
// 1 after the user's stop.
int StopRequestedByUser();
