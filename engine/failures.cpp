#include "engine/failures.h"

int RecordFailure(FailureRecord& record, const Failure& failure) {
  const Failure& last = record.last;
  if (record.report.count != 0 && last.action == failure.action && last.side == failure.side &&
      last.path == failure.path) {
    return 0;
  }
  record.last = failure;
  ++record.report.count;
  if (record.report.items.size() < kFailuresKeptInFull) record.report.items.push_back(failure);
  return 1;
}
