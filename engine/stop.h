#pragma once
// The stop flag of a running job. Any thread, or a signal handler, may request a stop; the walks
// check it between entries and a file copy checks it while it copies, so a job ends promptly
// and leaves no partly written file behind.

void RequestStop();
void ClearStop();
int StopRequested();
