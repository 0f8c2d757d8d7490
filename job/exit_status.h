#pragma once
// What the process's exit status tells a scheduler, on both programs: whether the job ran, and
// whether it did every item.
#include "engine/job.h"

// The job ran and did every item; also a job the user stopped by closing the window, which was
// asked for (a headless run stopped by a signal is kExitFailed: its backup is not whole).
const int kExitDone = 0;
// The job ran, and some items could not be copied, created, listed or deleted.
const int kExitFailed = 1;
// The command line asks for something the program cannot do (Linux: an unknown option, or no
// display and no "x").
const int kExitUsage = 2;
// The job did not run: a refused configuration, another instance running, a worker that could
// not start.
const int kExitNotRun = 3;

// The one place a job's result becomes the exit status, for the window's Auto Exit and the
// headless run alike: a job that never ran kExitNotRun, a stop the user asked for kExitDone, a
// job with failed items kExitFailed, else kExitDone.
int ExitStatusOf(const JobResult& result);

// A preview's status: kExitNotRun when it never ran, kExitFailed when it would keep something or
// could not read something, or did not get to its end (half a preview would pass for a whole
// one), else kExitDone.
int PreviewExitStatusOf(const JobResult& result);
