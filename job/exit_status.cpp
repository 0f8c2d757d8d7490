/*
 * Turns a job's end and failure count into the process's exit status.
 */
#include "job/exit_status.h"

int ExitStatusOf(const JobResult& result) {
  if (result.end == JobEnd::kRefused) return kExitNotRun;
  if (result.end == JobEnd::kStoppedByUser) return kExitDone;
  return result.failures.count != 0 ? kExitFailed : kExitDone;
}

int PreviewExitStatusOf(const JobResult& result) {
  if (result.end == JobEnd::kRefused) return kExitNotRun;
  // Unlike ExitStatusOf, a stop by the user gives kExitFailed here.
  return result.failures.count != 0 || result.end != JobEnd::kDone ? kExitFailed : kExitDone;
}
