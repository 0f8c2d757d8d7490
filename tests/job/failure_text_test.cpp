/*
 * Checks the English text made from Failure records: the one-line item, the bare reason, the
 * passed-over line, and the message and summary for a whole FailureReport. Each Failure names an
 * action, a side, a path below that side's root, a kind and sometimes an inner file-system error.
 * The text functions choose the root by side, join the path to it and add the reason. Names are
 * shown with control characters and invalid UTF-8 bytes escaped. The report message lists at most
 * ten items, counts the rest from the report's count, and names the record file only when some
 * items went unlisted.
 */
#include "job/failure_text.h"

#include <gtest/gtest.h>

#include "engine/paths.h"
#include "job/failure_words.h"

namespace {

// A failure whose reason is a kind that needs no system's words, the same on every platform.
Failure Make(FailureAction action, FailureSide side, const std::string& path, FailureKind kind) {
  // Passes no FsError, so the kind alone decides the reason words.
  return MakeFailure(action, side, path, kind);
}

// kSeparator is the platform's separator, so every expected line is built with that platform's
// paths.
const std::string kSep(1, kSeparator);
// The source root ends in a separator, so expected source lines append the path directly; with an
// empty path the root is shown alone.
const std::string kSource = kSep + "data" + kSep;
// For example, "/backup" with path "sub" must come out as "/backup/sub", while an empty path gives
// "/backup" with no separator added.
const std::string kTarget = kSep + "backup";  // no trailing separator: one is put between

// Each expected line is the action's words ("cannot copy", "kept", "stopped at" and so on), then
// the side's root joined with the path, then a colon and the reason.
TEST(FailureText, EachItemIsOneLineWithItsWholePath) {
  // Some cases give both a walk's kind and an inner FsError: the inner error's words follow the
  // kind's reason in parentheses, as with kSourceUnreadable over kForeignMount or kNotDurable over
  // kMoved.
  const struct {
    Failure failure;
    std::string line;
  } cases[] = {
      {FsFailure(FailureAction::kCopy, FailureSide::kSource, "a" + kSep + "b.txt",
                 FsError{FailureKind::kChanged, 0}),
       "cannot copy " + kSource + "a" + kSep +
           "b.txt: the file changed while it was copied; the next run copies it"},
      {Make(FailureAction::kCreate, FailureSide::kTarget, "sub", FailureKind::kNewFolderGone),
       "cannot create " + kTarget + kSep +
           "sub: the new folder was removed or replaced as soon as it was created"},
      {FsFailure(FailureAction::kList, FailureSide::kSource, "", FsError{FailureKind::kMoved, 0}),
       "cannot list " + kSource + ": the folder was moved or replaced while the job ran"},
      {FsFailure(FailureAction::kDelete, FailureSide::kTarget, "old",
                 FsError{FailureKind::kLinkOpensTarget, 0}),
       "cannot delete " + kTarget + kSep +
           "old: it is a link, which this system opens as what it leads to, so it cannot be "
           "removed as itself here and stays as it is"},
      // An answer of the file system's within a conclusion of the walk's.
      {MakeFailure(FailureAction::kKept, FailureSide::kTarget, "x", FailureKind::kSourceUnreadable,
                   FsError{FailureKind::kForeignMount, 0}),
       "kept " + kTarget + kSep +
           "x: not deleted, the source could not be read (another user's FUSE mount, which a "
           "job run by root does not enter)"},
      {Make(FailureAction::kKept, FailureSide::kTarget, "gone", FailureKind::kSourceFolderGone),
       "kept " + kTarget + kSep + "gone: not deleted, the source folder is no longer where it was"},
      {Make(FailureAction::kKept, FailureSide::kTarget, "", FailureKind::kSourceEmpty),
       "kept " + kTarget + ": not deleted, the source folder is empty"},
      {Make(FailureAction::kKeptNotMounted, FailureSide::kTarget, "disk", FailureKind::kNotMounted),
       "kept " + kTarget + kSep + "disk: not deleted, the disk mounted here is not mounted"},
      {Make(FailureAction::kStopped, FailureSide::kTarget, "", FailureKind::kDiskFull),
       "stopped at " + kTarget + ": the disk is full"},
      {Make(FailureAction::kStopped, FailureSide::kSource, "", FailureKind::kRootMoved),
       "stopped at " + kSource +
           ": the folder is no longer the one the job started with (a disk unmounted or the "
           "folder replaced); nothing more was copied or deleted"},
      {MakeFailure(FailureAction::kCopy, FailureSide::kTarget, "", FailureKind::kNotDurable,
                   FsError{FailureKind::kMoved, 0}),
       "cannot copy " + kTarget +
           ": what the job wrote could not be made durable on the disk (the folder was moved "
           "or replaced while the job ran)"},
      {FsFailure(FailureAction::kCopy, FailureSide::kSource, "a:b",
                 FsError{FailureKind::kNameRefused, 0}),
       "cannot copy " + kSource +
           "a:b: the target's disk does not take a name with any of : ? * \\ < > | \""},
      {FsFailure(FailureAction::kList, FailureSide::kSource, "secret",
                 FsError{FailureKind::kLinkRefused, 0}),
       "cannot list " + kSource + "secret: the path leads through another user's link"},
      {FsFailure(FailureAction::kCopy, FailureSide::kTarget, "keep",
                 FsError{FailureKind::kFolderKept, 0}),
       "cannot copy " + kTarget + kSep +
           "keep: the backup's folder would go to another owner or be opened to more users, "
           "and it is not empty: it stays as it is (emptied, it is made afresh)"},
  };
  // kSource and kTarget are given as the two roots, and the failure's side picks which one is
  // shown.
  for (const auto& c : cases) {
    // Streaming the path into the assertion names the failing case.
    EXPECT_EQ(FailureLine(c.failure, kSource, kTarget), c.line) << c.failure.path;
  }
}

// The kinds that quote what the walk found: the other name, the two kinds of entry.
TEST(FailureText, ReasonsNameWhatTheWalkFound) {
  // kTwin quotes failure.name, the other source name that falls on the same target name.
  Failure twin = Make(FailureAction::kCopy, FailureSide::kSource, "a.txt", FailureKind::kTwin);
  twin.name = "A.TXT";
  // Copied from twin so that only the kind changes and the same name is quoted.
  Failure unknown = twin;
  unknown.kind = FailureKind::kTwinCaseUnknown;
  // kCaseKept quotes the name the target keeps and, like the line cases, puts the inner error's
  // words in parentheses.
  Failure spelling = MakeFailure(FailureAction::kCopy, FailureSide::kSource, "b.txt",
                                 FailureKind::kCaseKept, FsError{FailureKind::kMoved, 0});
  spelling.name = "B.TXT";
  // kKindDiffers names the target's kind first and the source's second.
  Failure kinds =
      Make(FailureAction::kKept, FailureSide::kTarget, "docs", FailureKind::kKindDiffers);
  kinds.targetKind = FsKind::kLink;
  kinds.sourceKind = FsKind::kFolder;
  // FsKind::kOther is worded as "special file".
  Failure special = kinds;
  special.targetKind = FsKind::kFile;
  special.sourceKind = FsKind::kOther;
  const struct {
    Failure failure;
    std::string reason;
  } cases[] = {
      {twin, "another source name, A.TXT, is the same name on the target"},
      {unknown, "not copied while it is unknown whether the target's disk tells it from A.TXT"},
      {spelling,
       "the target keeps it as B.TXT (the folder was moved or replaced while the job ran)"},
      {kinds,
       "the target has a link where the source has a folder; only Synchronize Target "
       "replaces it"},
      {special,
       "the target has a file where the source has a special file; only Synchronize "
       "Target replaces it"},
  };
  // FailureReason gives only the reason, with no action words and no path.
  for (const auto& c : cases) EXPECT_EQ(FailureReason(c.failure), c.reason) << c.failure.path;
}

// Entries left alone on purpose say why in the same words.
TEST(FailureText, PassedOverLinesSayWhy) {
  // Each case keeps the same action, side and path ("ln" in the source), so only the kind changes
  // the words after "passed over".
  const struct {
    FailureKind kind;
    std::string line;
  } cases[] = {
      {FailureKind::kLinkNotFollowed, "passed over " + kSource + "ln: link, not followed"},
      {FailureKind::kNoLinks, "passed over " + kSource + "ln: the target disk cannot hold links"},
      {FailureKind::kStreamsDropped, "passed over " + kSource +
                                         "ln: named streams not copied, the target's disk "
                                         "cannot hold them"},
  };
  // The target root is passed as well, but with a source-side failure only kSource shows in the
  // line.
  for (const auto& c : cases) {
    EXPECT_EQ(PassedOverLine(Make(FailureAction::kCopy, FailureSide::kSource, "ln", c.kind),
                             kSource, kTarget),
              c.line);
  }
}

// A name that holds a line break or a terminal's escape forges no line of stderr, of the record or
// of the window's list (all made of FailureLine) and steers no terminal; valid UTF-8 stays.
TEST(FailureText, NamesShowControlCharactersAndInvalidBytesEscaped) {
  // Only \n, \r and \t get letter escapes; every other control byte (the bell becomes \x07), DEL,
  // and each byte of a broken, truncated, overlong or surrogate sequence become \x and two
  // lowercase hex digits. A C1 control byte is escaped even when its UTF-8 encoding is valid.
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
  // kTwin quotes failure.name, so each name is checked in two places in one line.
  for (const auto& c : cases) {
    Failure failure = Make(FailureAction::kCopy, FailureSide::kSource, c.name, FailureKind::kTwin);
    // The path shows the name as part of the location, and the name field shows it again inside
    // the reason.
    failure.name = c.name;
    EXPECT_EQ(FailureLine(failure, kSource, kTarget), "cannot copy " + kSource + c.shown +
                                                          ": another source name, " + c.shown +
                                                          ", is the same name on the target")
        << c.shown;
  }
}

// Twelve items with count 12: the header uses the plural, each of the first ten follows on its own
// \r\n line, and the last line is "and 2 more" (12 minus 10).
TEST(FailureText, TheMessageListsTenItemsAndCountsTheRest) {
  FailureReport report;
  for (int i = 0; i < 12; ++i) {
    report.items.push_back(Make(FailureAction::kCopy, FailureSide::kSource,
                                std::string("f").append(std::to_string(i)),
                                FailureKind::kDiskFull));
  }
  // The count is set apart from items.size(); the header and the remainder use the count.
  report.count = 12;
  std::string expected =
      "12 items could not be copied or deleted.\r\n\r\nThe next run tries them again.\r\n";
  for (int i = 0; i < 10; ++i) {
    expected += "\r\ncannot copy " + kSource + "f" + std::to_string(i) + ": the disk is full";
  }
  expected += "\r\nand 2 more";
  // An empty record path means no record was written, so the message says nothing of one.
  EXPECT_EQ(FailureMessage(report, kSource, kTarget, ""), expected) << "no record was written";
  // With a record path and unlisted items, a closing paragraph names the record after a blank
  // line.
  EXPECT_EQ(
      FailureMessage(report, kSource, kTarget, "/home/me/.local/state/plivex/last-run.log"),
      expected + "\r\n\r\nAll of them are listed in /home/me/.local/state/plivex/last-run.log");
  // The summary is the same header on one line, with "; " in place of the line breaks.
  EXPECT_EQ(FailureSummary(report),
            "12 items could not be copied or deleted; the next run tries them again");

  // Past the items kept in full, the count still tells how many more there were.
  report.count = 5000;
  // Only 12 items are held, but the remainder is 5000 minus the ten listed, so it reads 4990.
  EXPECT_NE(FailureMessage(report, kSource, kTarget, "").find("\r\nand 4990 more"),
            std::string::npos);
}

// One item gives the singular wording: "1 item" and "tries it again".
TEST(FailureText, OneItemIsSaidInTheSingular) {
  FailureReport report;
  report.items.push_back(
      Make(FailureAction::kDelete, FailureSide::kTarget, "old", FailureKind::kNewFolderGone));
  // The count equals the listed items, so nothing is left to point to the record.
  report.count = 1;
  // Every item is listed: the record needs no mention.
  EXPECT_EQ(FailureMessage(report, kSource, kTarget, "/record.log"),
            "1 item could not be copied or deleted.\r\n\r\nThe next run tries it again.\r\n"
            "\r\ncannot delete " +
                kTarget + kSep +
                "old: the new folder was removed or replaced as soon as it was created");
  // The summary follows the same singular wording.
  EXPECT_EQ(FailureSummary(report),
            "1 item could not be copied or deleted; the next run tries it again");
}

}  // namespace
