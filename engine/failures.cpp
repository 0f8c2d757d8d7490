/*
 * Builds failure records and collects them into a report of bounded size. RecordFailure drops a
 * failure that repeats the last one's action, side and path, and counts the rest. When the vector
 * reaches twice kFailuresKeptInFull, it is sorted by Before and cut to kFailuresKeptInFull before
 * the new item is appended. SortFailures makes the same cut once the job ends.
 */
#include "engine/failures.h"

#include <algorithm>
#include <tuple>

// Path first, then side, action, kind, error and name, so the items kept are the same whichever
// thread noted them first.
static bool Before(const Failure& a, const Failure& b) {
  return std::tie(a.path, a.side, a.action, a.kind, a.error.kind, a.error.code, a.name) <
         std::tie(b.path, b.side, b.action, b.kind, b.error.kind, b.error.code, b.name);
}

Failure MakeFailure(FailureAction action, FailureSide side, const std::string& path,
                    FailureKind kind, const FsError& error) {
  Failure failure;
  failure.action = action;
  failure.side = side;
  failure.path = path;
  failure.kind = kind;
  failure.error = error;
  return failure;
}

Failure FsFailure(FailureAction action, FailureSide side, const std::string& path,
                  const FsError& error) {
  return MakeFailure(action, side, path, error.kind, error);
}

void SortFailures(FailureReport& report) {
  std::sort(report.items.begin(), report.items.end(), Before);
  if (report.items.size() > kFailuresKeptInFull) report.items.resize(kFailuresKeptInFull);
}

int RecordFailure(FailureRecord& record, const Failure& failure) {
  const Failure& last = record.last;
  // The count check keeps the default `last` from matching before any failure was noted.
  if (record.report.count != 0 && last.action == failure.action && last.side == failure.side &&
      last.path == failure.path) {
    return 0;
  }
  record.last = failure;
  ++record.report.count;
  // Which are kept is decided by their paths once twice as many came, not by which thread came
  // first.
  if (record.report.items.size() == 2 * kFailuresKeptInFull) SortFailures(record.report);
  // Example: at 20000 items, the sort leaves 10000, and this push makes 10001.
  record.report.items.push_back(failure);
  return 1;
}
