#include "job/failure_text.h"

#include <gtest/gtest.h>

#include "engine/paths.h"

namespace {

Failure Make(FailureAction action, FailureSide side, const std::string& path,
             const std::string& reason) {
  Failure failure;
  failure.action = action;
  failure.side = side;
  failure.path = path;
  failure.reason = reason;
  return failure;
}

const std::string kSep(1, kSeparator);
const std::string kSource = kSep + "data" + kSep;
const std::string kTarget = kSep + "backup";  // no trailing separator: one is put between

TEST(FailureText, EachItemIsOneLineWithItsWholePath) {
  const struct {
    Failure failure;
    std::string line;
  } cases[] = {
      {Make(FailureAction::kCopy, FailureSide::kSource, "a" + kSep + "b.txt", "Permission denied"),
       "cannot copy " + kSource + "a" + kSep + "b.txt: Permission denied"},
      {Make(FailureAction::kCreate, FailureSide::kTarget, "sub", "File exists"),
       "cannot create " + kTarget + kSep + "sub: File exists"},
      {Make(FailureAction::kList, FailureSide::kSource, "", "Input/output error"),
       "cannot list " + kSource + ": Input/output error"},
      {Make(FailureAction::kDelete, FailureSide::kTarget, "old", "Read-only file system"),
       "cannot delete " + kTarget + kSep + "old: Read-only file system"},
      {Make(FailureAction::kKept, FailureSide::kTarget, "x",
            "not deleted, the source could not be read"),
       "kept " + kTarget + kSep + "x: not deleted, the source could not be read"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureLine(c.failure, kSource, kTarget), c.line) << c.failure.path;
  }
}

// A name that holds a line break or a terminal's escape forges no line of stderr, of the record or
// of the window's list (all made of FailureLine) and steers no terminal; valid UTF-8 stays.
TEST(FailureText, NamesShowControlCharactersAndInvalidBytesEscaped) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"Plivex: done in 0.1 s\nfake", "Plivex: done in 0.1 s\\nfake"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"\x1b]0;OWNED\a\x1b[2J", "\\x1b]0;OWNED\\x07\\x1b[2J"},
      {"del\x7f", "del\\x7f"},
      {"bad\xff\xfe", "bad\\xff\\xfe"},
      {"cut\xc3", "cut\\xc3"},
      {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
      {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
      {"csi\xc2\x9b"
       "2J",
       "csi\\xc2\\x9b2J"},
      {"M\xc3\xa5ns \xe2\x82\xac \xf0\x9f\x93\xb7", "M\xc3\xa5ns \xe2\x82\xac \xf0\x9f\x93\xb7"},
  };
  for (const auto& c : cases) {
    const Failure failure = Make(FailureAction::kCopy, FailureSide::kSource, c.name,
                                 "another source name, " + c.name + ", is the same name");
    EXPECT_EQ(FailureLine(failure, kSource, kTarget), "cannot copy " + kSource + c.shown +
                                                          ": another source name, " + c.shown +
                                                          ", is the same name")
        << c.shown;
  }
}

TEST(FailureText, TheMessageListsTenItemsAndCountsTheRest) {
  FailureReport report;
  for (int i = 0; i < 12; ++i) {
    report.items.push_back(Make(FailureAction::kCopy, FailureSide::kSource,
                                std::string("f").append(std::to_string(i)), "Busy"));
  }
  report.count = 12;
  std::string expected =
      "12 items could not be copied or deleted.\r\n\r\nThe next run tries them again.\r\n";
  for (int i = 0; i < 10; ++i) {
    expected += "\r\ncannot copy " + kSource + "f" + std::to_string(i) + ": Busy";
  }
  expected += "\r\nand 2 more";
  EXPECT_EQ(FailureMessage(report, kSource, kTarget, ""), expected) << "no record was written";
  EXPECT_EQ(
      FailureMessage(report, kSource, kTarget, "/home/me/.local/state/plivex/last-run.log"),
      expected + "\r\n\r\nAll of them are listed in /home/me/.local/state/plivex/last-run.log");
  EXPECT_EQ(FailureSummary(report),
            "12 items could not be copied or deleted; the next run tries them again");

  // Past the items kept in full, the count still tells how many more there were.
  report.count = 5000;
  EXPECT_NE(FailureMessage(report, kSource, kTarget, "").find("\r\nand 4990 more"),
            std::string::npos);
}

TEST(FailureText, OneItemIsSaidInTheSingular) {
  FailureReport report;
  report.items.push_back(Make(FailureAction::kDelete, FailureSide::kTarget, "old", "Busy"));
  report.count = 1;
  // Every item is listed: the record needs no mention.
  EXPECT_EQ(FailureMessage(report, kSource, kTarget, "/record.log"),
            "1 item could not be copied or deleted.\r\n\r\nThe next run tries it again.\r\n"
            "\r\ncannot delete " +
                kTarget + kSep + "old: Busy");
  EXPECT_EQ(FailureSummary(report),
            "1 item could not be copied or deleted; the next run tries it again");
}

}  // namespace
