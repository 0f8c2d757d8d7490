#include "engine/write_time.h"

#include <algorithm>

namespace {

const int64_t kNanosPerSecond = 1000000000;

int Compare(const FsTime& a, const FsTime& b) {
  if (a.seconds != b.seconds) return a.seconds > b.seconds ? 1 : -1;
  if (a.nanos != b.nanos) return a.nanos > b.nanos ? 1 : -1;
  return 0;
}

int IsMultiple(const FsTime& time, int64_t unit) {
  return Compare(TruncateTime(time, unit), time) == 0;
}

// The coarsest unit of which the time is a whole multiple.
int64_t CoarsestUnitOf(const FsTime& time) {
  for (int64_t unit : kTimeUnits) {
    if (IsMultiple(time, unit)) return unit;
  }
  return 1;
}

}  // namespace

TimeRule TimeRuleFor(const FsTraits& traits) {
  TimeRule rule;
  rule.unit = traits.timeUnit;
  return rule;
}

FsTime TruncateTime(const FsTime& time, int64_t unit) {
  FsTime cut = time;
  if (unit <= 1) return cut;
  if (unit < kNanosPerSecond) {
    cut.nanos = static_cast<int32_t>(time.nanos - time.nanos % unit);
    return cut;
  }
  const int64_t seconds = unit / kNanosPerSecond;
  int64_t rest = time.seconds % seconds;
  if (rest < 0) rest += seconds;  // towards the past before the epoch too
  cut.seconds = time.seconds - rest;
  cut.nanos = 0;
  return cut;
}

void LearnFromStoredTime(TimeRule& rule, const FsTime& stored) {
  const int64_t shown = CoarsestUnitOf(stored);
  if (shown < rule.coarsest) rule.coarsest = shown;
}

int CompareWriteTimes(const FsTime& source, const FsTime& target, const TimeRule& rule) {
  if (rule.unit != 0) {
    return Compare(TruncateTime(source, rule.unit), TruncateTime(target, rule.unit));
  }
  // The target's own time shows what it stores too, for this pair alone.
  const int64_t coarsest = std::min(rule.coarsest, CoarsestUnitOf(target));
  const int order = Compare(source, target);
  if (order <= 0) return order;
  // The target's time is the source's cut down to a unit the disk may store at: a copy.
  for (int64_t unit : kTimeUnits) {
    if (unit > coarsest || unit == 1) continue;
    if (IsMultiple(target, unit) && Compare(TruncateTime(source, unit), target) == 0) return 0;
  }
  return 1;
}
