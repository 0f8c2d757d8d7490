#pragma once
// The record of the last run: when it ran, how long it took, what it did and every failure whole,
// written after each job to appState.runLogPath, replacing the previous record in one step.
// Failures go to a spool file beside it as they are noted, so memory stays flat however many
// there are. Not being able to write it is no failure of the job.
#include <string>

#include "engine/job.h"

// At the acceptance of a job, before its worker starts: notes the start and opens the spool.
void BeginRunRecord();

// How a job ended, for the record.
enum RunEnd {
  kRunDone,     // every item done
  kRunFailed,   // some items failed
  kRunStopped,  // stopped by the user (a close, a signal)
};

// Each failure of the job as it is noted, on the worker.
void RecordRunFailure(const Failure& failure);

// At the end of the job, on the worker: writes the record whole. Afterwards WrittenRunRecord
// names it, or is empty when it could not be written.
void FinishRunRecord(int end, const JobResult& result);

// The record of the job that ended last, when it was written; else empty.
std::string WrittenRunRecord();

// One line on the job that ended last: "done in 3.2 s: 120 files copied, 3 folders created,
// 4 entries deleted (50000 entries checked)".
std::string RunSummary(const JobCounts& counts);

// "3.2 s", "12 min 3 s", "2 h 5 min".
std::string DurationText(double seconds);
