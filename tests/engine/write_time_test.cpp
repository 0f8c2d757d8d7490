#include <gtest/gtest.h>

#include "engine/fold_name.h"
#include "engine/write_time.h"

namespace {

const int64_t kSecond = 1000000000;

FsTime At(int64_t seconds, int32_t nanos) {
  FsTime time;
  time.seconds = seconds;
  time.nanos = nanos;
  return time;
}

TEST(WriteTime, TruncatesTowardsThePastAtEveryUnit) {
  struct Case {
    int64_t seconds;
    int32_t nanos;
    int64_t unit;
    int64_t cutSeconds;
    int32_t cutNanos;
  };
  const Case cases[] = {
      {1600000001, 123456789, 2 * kSecond, 1600000000, 0},
      {1600000000, 999999999, 2 * kSecond, 1600000000, 0},
      {1600000001, 123456789, kSecond, 1600000001, 0},
      {1600000001, 123456789, 10000000, 1600000001, 120000000},
      {1600000001, 123456789, 100, 1600000001, 123456700},
      {1600000001, 123456789, 1, 1600000001, 123456789},
      // Before the epoch the cut still goes towards the past.
      {-3, 500000000, 2 * kSecond, -4, 0},
      {-1, 0, 2 * kSecond, -2, 0},
      // 2300-01-01: beyond the range of one count of nanoseconds.
      {10413792001, 5, 2 * kSecond, 10413792000, 0},
  };
  for (const Case& c : cases) {
    const FsTime cut = TruncateTime(At(c.seconds, c.nanos), c.unit);
    EXPECT_EQ(cut.seconds, c.cutSeconds) << c.seconds << "." << c.nanos << " at " << c.unit;
    EXPECT_EQ(cut.nanos, c.cutNanos) << c.seconds << "." << c.nanos << " at " << c.unit;
  }
}

TEST(WriteTime, KnownResolutionComparesBothTimesCutDown) {
  struct Case {
    const char* what;
    int64_t unit;
    FsTime source;
    FsTime target;
    int expected;
  };
  const int64_t base = 1600000000;
  const Case cases[] = {
      {"exact: equal", 1, At(base, 5), At(base, 5), 0},
      {"exact: one nanosecond later is copied", 1, At(base, 6), At(base, 5), 1},
      {"exact: a copy cut to 100 ns is older", 1, At(base, 123456789), At(base, 123456700), 1},
      {"NTFS: cut to 100 ns", 100, At(base, 123456789), At(base, 123456700), 0},
      {"NTFS: 100 ns later is copied", 100, At(base, 123456889), At(base, 123456700), 1},
      {"exFAT: cut to 10 ms", 10000000, At(base, 19999999), At(base, 10000000), 0},
      {"FAT: cut to 2 s", 2 * kSecond, At(base + 1, 999999999), At(base, 0), 0},
      {"FAT: 2 s later is copied", 2 * kSecond, At(base + 2, 0), At(base, 0), 1},
      {"FAT: target later", 2 * kSecond, At(base, 0), At(base + 2, 0), -1},
      {"far future over 2020", 1, At(10413792000, 0), At(base, 0), 1},
      {"2020 under far future", 1, At(base, 0), At(10413792000, 0), -1},
  };
  for (const Case& c : cases) {
    TimeRule rule;
    rule.unit = c.unit;
    EXPECT_EQ(CompareWriteTimes(c.source, c.target, rule), c.expected) << c.what;
  }
}

TEST(WriteTime, UnknownResolutionJudgesEachStoredTime) {
  struct Case {
    const char* what;
    FsTime source;
    FsTime target;
    int expected;
  };
  const int64_t even = 1600000000;
  const Case cases[] = {
      {"equal", At(even, 123456789), At(even, 123456789), 0},
      {"cut to 100 ns", At(even, 123456789), At(even, 123456700), 0},
      {"cut to 10 ms", At(even, 123456789), At(even, 120000000), 0},
      {"cut to 1 s", At(even + 1, 123456789), At(even + 1, 0), 0},
      {"cut to 2 s", At(even + 1, 123456789), At(even, 0), 0},
      {"not a cut: off by 1 s on an odd second", At(even + 3, 0), At(even + 1, 0), 1},
      {"not a cut: 1 ns short of a 100 ns step", At(even, 123456789), At(even, 123456788), 1},
      {"not a cut: 2 s later", At(even + 2, 1), At(even, 0), 1},
      {"target later", At(even, 0), At(even, 1), -1},
      {"far future over 2020", At(10413792000, 0), At(even, 0), 1},
  };
  for (const Case& c : cases) {
    TimeRule rule;
    rule.unit = 0;
    EXPECT_EQ(CompareWriteTimes(c.source, c.target, rule), c.expected) << c.what;
  }
}

TEST(WriteTime, StoredTimesSeenRuleOutCoarserUnits) {
  TimeRule rule;
  rule.unit = 0;
  const int64_t even = 1600000000;
  // Alone, a copy on an even second may be a 2 s cut of a source edited within that second.
  EXPECT_EQ(CompareWriteTimes(At(even + 1, 500000000), At(even, 0), rule), 0);
  // Once the disk has shown a time on an odd second it stores whole seconds at least, and the
  // same pair is a real change.
  LearnFromStoredTime(rule, At(even + 1, 0));
  EXPECT_EQ(CompareWriteTimes(At(even + 1, 500000000), At(even, 0), rule), 1);
  EXPECT_EQ(CompareWriteTimes(At(even, 700000000), At(even, 0), rule), 0);
  // A time in nanoseconds shows an exact disk: nothing but equal is the same version.
  LearnFromStoredTime(rule, At(even, 123456789));
  EXPECT_EQ(CompareWriteTimes(At(even, 700000000), At(even, 0), rule), 1);
  // The target's own time rules out what it is no multiple of, for its pair alone.
  TimeRule fresh;
  fresh.unit = 0;
  EXPECT_EQ(CompareWriteTimes(At(even + 1, 700000000), At(even + 1, 0), fresh), 0);
  EXPECT_EQ(CompareWriteTimes(At(even + 2, 700000000), At(even + 1, 0), fresh), 1);
}

TEST(FoldName, FoldsLettersAsCaseIgnoringDisksDo) {
  const char* const cases[][2] = {
      {"Photo.JPG", "photo.jpg"},
      {"REPORT 2020.txt", "report 2020.txt"},
      {"\xC3\x84rger.txt", "\xC3\xA4rger.txt"},  // Ä
      {"\xC5\x81\xC3\x93"
       "D\xC5\xB9",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA"},                             // ŁÓDŹ
      {"\xD0\x9F\xD0\x81", "\xD0\xBF\xD1\x91"},  // ПЁ
      {"\xCE\xA3", "\xCF\x83"},                  // Σ
      {"\xC3\x97", "\xC3\x97"},                  // × is no letter
      {"\xC3", "\xC3"},                          // a cut sequence stays as it is
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // € (three bytes) stays
  };
  for (const auto& c : cases) EXPECT_EQ(FoldName(c[0]), c[1]) << c[0];
}

}  // namespace
