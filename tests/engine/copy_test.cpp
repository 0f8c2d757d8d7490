#include <gtest/gtest.h>

#include <algorithm>

#include "engine/fs.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

TEST(TreeCopy, CopiesOnlyWhenTheTargetLacksTheFileOrIsStrictlyOlder) {
  struct Case {
    const char* name;
    int64_t sourceTime;
    int64_t targetTime;  // 0: the target lacks the file
    const char* expected;
  };
  const Case cases[] = {
      {"missing", kBaseTime, 0, "new"},
      {"equal", kBaseTime, kBaseTime, "old"},
      {"earlier", kBaseTime - kTick, kBaseTime, "old"},
      {"later-by-one-tick", kBaseTime + kTick, kBaseTime, "new"},
      {"later-by-much", kBaseTime + 86400000 * kTick, kBaseTime, "new"},
  };
  WalkFixture f;
  for (const Case& c : cases) {
    // Same size on both sides: only the time may decide.
    WriteFile(f.S(c.name), "new", c.sourceTime);
    if (c.targetTime != 0) WriteFile(f.T(c.name), "old", c.targetTime);
  }
  f.Run(0);
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFile(f.T(c.name)), c.expected) << " in [" << c.name << ']';
    if (std::string(c.expected) == "new") {
      EXPECT_EQ(WriteTime(f.T(c.name)), c.sourceTime) << " in [" << c.name << ']';
    }
  }
}

TEST(TreeCopy, TimesFarFromNowCompareRight) {
  const int64_t year2020 = 1577836800;
  const int64_t year2300 = 10413792000;  // past the end of a count of nanoseconds in 2262
  WalkFixture f;
  WriteFile(f.S("future"), "new");
  SetWriteTimeSeconds(f.S("future"), year2300);
  WriteFile(f.T("future"), "old");
  SetWriteTimeSeconds(f.T("future"), year2020);
  WriteFile(f.S("past"), "new");
  SetWriteTimeSeconds(f.S("past"), year2020);
  WriteFile(f.T("past"), "old");
  SetWriteTimeSeconds(f.T("past"), year2300);
  f.Run(0);
  EXPECT_EQ(ReadFile(f.T("future")), "new");
  EXPECT_EQ(ReadFile(f.T("past")), "old");
  // The copy carries the far time, so the next run finds the two equal.
  WriteFile(f.T("future"), "kept");
  SetWriteTimeSeconds(f.T("future"), year2300);
  f.Run(0);
  EXPECT_EQ(ReadFile(f.T("future")), "kept");
}

TEST(TreeCopy, CreatesMissingFoldersAtEveryDepthAndFillsThem) {
  WalkFixture f;
  MakeFolder(f.S("a"));
  MakeFolder(f.S("a/b"));
  MakeFolder(f.S("a/b/c"));
  MakeFolder(f.S("a/empty"));
  MakeFolder(f.S("d"));
  WriteFile(f.S("top.txt"), "0");
  WriteFile(f.S("a/1.txt"), "1");
  WriteFile(f.S("a/b/c/3.txt"), "3");
  WriteFile(f.S("d/4.txt"), "4");
  MakeFolder(f.T("d"));
  WriteFile(f.T("d/extra.txt"), "kept");

  f.Run(0);

  EXPECT_EQ(Snapshot(f.target),
            (Tree{"a/", "a/1.txt=1", "a/b/", "a/b/c/", "a/b/c/3.txt=3", "a/empty/", "d/",
                  "d/4.txt=4", "d/extra.txt=kept", "top.txt=0"}));
  // A second run over an unchanged tree rewrites nothing: a changed target file stays changed.
  WriteFile(f.T("a/b/c/3.txt"), "target edit", kBaseTime);
  f.Run(0);
  EXPECT_EQ(ReadFile(f.T("a/b/c/3.txt")), "target edit");
}

TEST(TreeCopy, HiddenAndReadOnlyFilesAreCopiedLikeOthers) {
  WalkFixture f;
  MakeFolder(f.S("sub"));
  WriteFile(f.S(".hidden"), "h");
  WriteFile(f.S("sub/.hidden"), "s");
  MakeHiddenReadOnly(f.S(".hidden"));
  MakeHiddenReadOnly(f.S("sub/.hidden"));
  f.Run(0);
  EXPECT_EQ(ReadFile(f.T(".hidden")), "h");
  EXPECT_EQ(ReadFile(f.T("sub/.hidden")), "s");
  EXPECT_EQ(WriteTime(f.T("sub/.hidden")), kBaseTime);
}

TEST(TreeCopy, KindMismatchesChangeNothingAndStopNothing) {
  WalkFixture f;
  // A source file where the target has a folder, later than the folder: the copy fails.
  WriteFile(f.S("name"), "file", kBaseTime + 1000 * kTick);
  MakeFolder(f.T("name"));
  WriteFile(f.T("name/inside.txt"), "i");
  SetWriteTime(f.T("name"), kBaseTime);
  // A source folder where the target has a file: nothing below it reaches the target.
  MakeFolder(f.S("folder"));
  MakeFolder(f.S("folder/deeper"));
  WriteFile(f.S("folder/a.txt"), "a");
  WriteFile(f.T("folder"), "file in the way");
  // Entries after them are still handled.
  WriteFile(f.S("z.txt"), "z");
  MakeFolder(f.S("zz"));
  WriteFile(f.S("zz/b.txt"), "b");

  f.Run(0);

  EXPECT_EQ(Snapshot(f.target), (Tree{"folder=file in the way", "name/", "name/inside.txt=i",
                                      "z.txt=z", "zz/", "zz/b.txt=b"}));
}

TEST(TreeCopy, MissingSourceOrTargetDoesNothing) {
  WalkFixture f;
  WriteFile(f.S("a.txt"), "a");
  const std::string missing = f.box.Path("missing");
  EXPECT_EQ(f.RunOn(missing, f.target, 1).failures.count, 1u);
  EXPECT_EQ(f.RunOn(f.source, missing, 1).failures.count, 1u);
  EXPECT_EQ(Snapshot(f.target), Tree{});
  EXPECT_EQ(PathExists(missing), 0);
}

// Whatever a source name looks like, it is backed up; the target loses only what a killed copy
// left: a name of MakeTempName's making that the source lacks, in any folder the walk comes by.
TEST(TreeCopy, OnlyLeftoversOfKilledCopiesGoAndEverySourceNameIsBackedUp) {
  WalkFixture f;
  const std::string leftover = MakeTempName();
  const std::string deeper = MakeTempName();
  const std::string usersOwn = MakeTempName();
  WriteFile(f.S(".plivex-tmp-Report"), "report");
  WriteFile(f.S(".plivex-tmp-aB3xY9"), "old form");
  WriteFile(f.S(usersOwn), "a copy of a leftover, kept by the user");
  WriteFile(f.T(leftover), "half");
  // A folder with nothing to copy into it.
  MakeFolder(f.S("quiet"));
  MakeFolder(f.T("quiet"));
  WriteFile(f.S("quiet/same.txt"), "s");
  WriteFile(f.T("quiet/same.txt"), "s");
  WriteFile(f.T("quiet/" + deeper), "half");
  // A target file that only looks like one: judged like any other entry.
  WriteFile(f.T(".plivex-tmp-Zz0000"), "the user's");
  Tree backedUp = {".plivex-tmp-Report=report", ".plivex-tmp-aB3xY9=old form",
                   usersOwn + "=a copy of a leftover, kept by the user", "quiet/",
                   "quiet/same.txt=s"};
  std::sort(backedUp.begin(), backedUp.end());
  Tree withTheUsers = backedUp;
  withTheUsers.push_back(".plivex-tmp-Zz0000=the user's");
  std::sort(withTheUsers.begin(), withTheUsers.end());

  for (int run = 1; run <= 3; ++run) {
    f.Run(0);
    EXPECT_EQ(Snapshot(f.target), withTheUsers) << "run " << run;
    EXPECT_EQ(f.result.failures.count, 0u) << "run " << run;
  }
  // Copied once: the user's file of our form is never taken for a leftover and copied again.
  WriteFile(f.T(usersOwn), "changed in the backup", kBaseTime);
  f.Run(0);
  EXPECT_EQ(ReadFile(f.T(usersOwn)), "changed in the backup");
  WriteFile(f.T(usersOwn), "a copy of a leftover, kept by the user", kBaseTime);
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), backedUp);
  EXPECT_EQ(Snapshot(f.target), Snapshot(f.source));
}

}  // namespace

namespace {

// Names from many scripts, one outside the Basic Multilingual Plane, an accent combined rather
// than composed, and names that Windows trims unless reached whole: each is a file and a folder
// holding a file, copied under its own name, left alone by the next run, and pruned once the
// source lacks it.
TEST(TreeCopy, NamesOfEveryScriptAreCopiedKeptAndPruned) {
  const std::string names[] = {
      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",              // CJK
      "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4",              // Hangul
      "\xd0\x9e\xd1\x80\xd0\xb4\xd0\xb5\xd1\x80",          // Cyrillic
      "\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1",  // Greek
      "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a",                  // Arabic
      "emoji-\xf0\x9f\x98\x80",                            // outside the BMP
      "cafe\xcc\x81",                                      // combining acute accent
      "caf\xc3\xa9",                                       // the same word composed: another name
      "trailing-dot.",
      "trailing-blank ",
  };
  WalkFixture f;
  Tree expected;
  for (const std::string& name : names) {
    WriteFile(f.S(name + ".txt"), name);
    MakeFolder(f.S(name));
    WriteFile(f.S(name + "/" + name), name);
    expected.push_back(name + ".txt=" + name);
    expected.push_back(name + "/");
    expected.push_back(name + "/" + name + "=" + name);
  }
  std::sort(expected.begin(), expected.end());
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), expected);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);

  // Nothing is rewritten: a copy changed in place, its time kept, stays as it is.
  for (const std::string& name : names) {
    WriteFile(f.T(name + "/" + name), "kept", kBaseTime);
  }
  f.Run(1);
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFile(f.T(name + "/" + name)), "kept") << " in [" << name << ']';
    EXPECT_EQ(ReadFile(f.T(name + ".txt")), name) << " in [" << name << ']';
  }

  RemoveTree(f.source);
  MakeFolder(f.source);
  WriteFile(f.S("left.txt"), "left");
  f.confirmDeletes = 1;  // all but one name goes
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), (Tree{"left.txt=left"}));
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
}

// Hears the folders a job reports its progress at.
class Progress : public JobEvents {
 public:
  void OnProgress(const JobCounts& counts, const std::string& folder) override {
    folders.push_back(folder);
    last = counts;
  }
  std::vector<std::string> folders;
  JobCounts last;
};

TEST(JobResult, CountsWhatTheJobDidAndReportsProgressPerFolder) {
  WalkFixture f;
  WriteFile(f.S("new.txt"), "12345");
  WriteFile(f.S("same.txt"), "s");
  WriteFile(f.T("same.txt"), "s");
  MakeFolder(f.S("sub"));
  MakeFolder(f.S("sub/deeper"));
  WriteFile(f.S("sub/deeper/b.txt"), "bb");
  MakeFolder(f.T("stale"));
  WriteFile(f.T("stale/x.txt"), "x");
  WriteFile(f.T("gone.txt"), "g");

  Progress progress;
  const JobResult& result = f.Run(1, &progress);

  EXPECT_EQ(result.end, JobEnd::kDone);
  EXPECT_EQ(result.failures.count, 0u);
  // Every listed entry counts (the record of the run's own test checks the exact sum).
  EXPECT_GE(result.counts.entriesChecked, 5u);
  EXPECT_EQ(result.counts.filesCopied, 2u);
  EXPECT_EQ(result.counts.bytesCopied, 7u);
  EXPECT_EQ(result.counts.foldersCreated, 2u);
  EXPECT_EQ(result.counts.entriesDeleted, 2u) << "a deleted folder counts once";
  const std::string sep(1, kSeparator);
  // Each folder of the copy, then those the prune lists: the last report counts every entry the
  // result counts, so "checked" on a progress line ends where the summary's count does.
  ASSERT_GT(progress.folders.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(progress.folders.begin(), progress.folders.begin() + 3),
            (std::vector<std::string>{"", "sub", "sub" + sep + "deeper"}));
  EXPECT_EQ(progress.last.filesCopied, 2u);
  EXPECT_EQ(progress.last.entriesChecked, result.counts.entriesChecked);

  // Nothing changed: a second job copies, creates and deletes nothing.
  const JobResult& again = f.Run(1);
  EXPECT_EQ(again.counts.filesCopied + again.counts.foldersCreated + again.counts.entriesDeleted,
            0u);
  EXPECT_GE(again.counts.entriesChecked, 5u);
}

}  // namespace
