#include "engine/failures.h"

#include <algorithm>
#include <tuple>

static bool Before(const Failure& a, const Failure& b) {
  return std::tie(a.path, a.side, a.action, a.reason) <
         std::tie(b.path, b.side, b.action, b.reason);
}

void SortFailures(FailureReport& report) {
  std::sort(report.items.begin(), report.items.end(), Before);
  if (report.items.size() > kFailuresKeptInFull) report.items.resize(kFailuresKeptInFull);
}

int RecordFailure(FailureRecord& record, const Failure& failure) {
  const Failure& last = record.last;
  if (record.report.count != 0 && last.action == failure.action && last.side == failure.side &&
      last.path == failure.path) {
    return 0;
  }
  record.last = failure;
  ++record.report.count;
  // Which are kept is decided by their paths once twice as many came, not by which thread came
  // first.
  if (record.report.items.size() == 2 * kFailuresKeptInFull) SortFailures(record.report);
  record.report.items.push_back(failure);
  return 1;
}
