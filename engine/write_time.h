#pragma once
// How the copy compares last-write times: at the resolution the target stores them, so a copy
// whose time the target cut down counts as the same version as its source.
#include <cstdint>

#include "engine/fs.h"

// The resolutions disks store times at, in nanoseconds, coarsest first: FAT's 2 s, whole
// seconds, exFAT's 10 ms, NTFS's 100 ns, and exact.
const int64_t kTimeUnits[] = {2000000000, 1000000000, 10000000, 100, 1};

// The comparison on one target, kept for a whole walk.
struct TimeRule {
  // The target's resolution in nanoseconds; 0 when unknown, and each stored time shows it.
  int64_t unit = 1;
  // With an unknown resolution: the coarsest one the target's times seen before the walks allow
  // (a time on an odd second rules out 2 s, and so on), so a real change of more than what the
  // disk stores is never taken for a cut-down copy. Settled before the walks and only read by
  // them, so every thread of a job, in any order, judges each pair alike.
  int64_t coarsest = kTimeUnits[0];
};

TimeRule TimeRuleFor(const FsTraits& traits);

// The time cut down to a whole multiple of the unit (towards the past).
FsTime TruncateTime(const FsTime& time, int64_t unit);

// Rules out the units a time the target stores is no whole multiple of.
void LearnFromStoredTime(TimeRule& rule, const FsTime& stored);

// 1 when the source's time is later than the target's at the target's resolution, 0 when the two
// are the same version, -1 when the target's is later.
int CompareWriteTimes(const FsTime& source, const FsTime& target, const TimeRule& rule);
