// The record of the last run, as a scheduled run leaves it, and the one line a verbose run
// prints when it did everything.
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "shell/headless_run.h"
#include "shell/run_files_posix.h"

namespace {

// getline drops the final newline, so a text ending in "\n" yields no trailing empty entry, while
// a blank line inside the text stays as an empty string, as the record's separator does.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Source files whose target counterpart is an older folder: without Synchronize Target each
// folder is kept and reported.
void MakeBlockedFiles(HeadlessRun& run, int count) {
  // Both the access and the modification time get one fixed early time, so each target folder is
  // older than the source file written just before it.
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (int i = 0; i < count; ++i) {
    // Names run blocked10 to blocked24: with two digits each, their sorted order is also their
    // numeric order, which the failure check below depends on.
    const std::string name = "blocked" + std::to_string(10 + i);
    WriteFileText(run.temp.Path("source/" + name), "new");
    fs::create_directory(run.temp.Path("target/" + name));
    // Setting the times after create_directory matters, since creating the folder would give it
    // the current time.
    utimensat(AT_FDCWD, run.temp.Path("target/" + name).c_str(), old, 0);
  }
}

TEST(RunRecord, AJobWithFifteenFailuresLeavesEveryOneWholeInTheRecord) {
  HeadlessRun run;
  const std::string source = run.temp.Path("source/");
  const std::string target = run.temp.Path("target/");
  // Each of the 15 folders must be kept as is, and each one counts as a failed item.
  MakeBlockedFiles(run, 15);
  fs::create_directories(source + "new/deeper");
  WriteFileText(source + "new/a.txt", "a");
  WriteFileText(source + "new/deeper/b.txt", "b");
  WriteFileText(target + "stale.txt", "stale");
  WriteFileText(run.SettingsPath(), run.Settings(0, 0, source, target));
  const std::string record = run.temp.Path("state/plivex/last-run.log");
  WriteFileText(record, "the record of an earlier run\n");

  // Exit status 1 stands for a run that finished with failed items.
  EXPECT_EQ(run.Run({"x"}), 1);

  const std::vector<std::string> lines = Lines(ReadFile(record));
  // Three lines checked by pattern, nine fixed lines ending in a blank one, then one line for each
  // of the 15 failures.
  ASSERT_EQ(lines.size(), 12u + 15u) << ReadFile(record);
  EXPECT_EQ(lines[0], "Plivex: the last run");
  EXPECT_TRUE(
      std::regex_match(lines[1], std::regex("Started: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")))
      << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("Took: \\d+\\.\\d s"))) << lines[2];
  // Copied are new/a.txt and new/deeper/b.txt, created are new and new/deeper, and stale.txt is
  // left alone, so nothing is deleted.
  const std::vector<std::string> expected = {
      "Source: " + source,
      "Target: " + target,
      "Ended: 15 items could not be copied or deleted",
      "Files copied: 2",
      "Folders created: 2",
      "Entries deleted: 0",
      "Entries checked: 19",  // 16 + 1 + 2 listed in the source
      "Items failed: 15",
      "",
  };
  // The fixed lines take indexes 3 to 11, so failures start at index 12.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[3 + i], expected[i]);
  // In the order of their paths, as two runs of the same tree list them alike.
  const std::vector<std::string> failures(lines.begin() + 12, lines.end());
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(failures[static_cast<size_t>(i)],
              "kept " + target + "blocked" + std::to_string(10 + i) +
                  ": the target has a folder where the source has a file; only Synchronize "
                  "Target replaces it");
  }
  // Only the record and the source's mount points are left: no half-written new record.
  std::vector<std::string> names;
  // The earlier record has been replaced, and nothing else, such as a temporary file, may be left
  // next to it.
  for (const auto& entry : fs::directory_iterator(run.temp.Path("state/plivex"))) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"last-run.log", "last-run.mounts"}));
  // The record must be readable and writable only by its owner, mode 0600.
  EXPECT_EQ(fs::status(record).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(RunRecord, AVerboseRunThatDidEverythingSaysWhatItDidInOneLine) {
  HeadlessRun run;
  const std::string source = run.temp.Path("source/");
  fs::create_directory(source + "sub");
  WriteFileText(source + "sub/a.txt", "a");
  WriteFileText(run.SettingsPath(), run.Settings(0, 0, source, run.temp.Path("target/")));
  // The flag is tried in its short and long form. The second run finds a.txt already copied, which
  // is why the pattern also accepts 0 files and 0 folders.
  for (const auto& arguments : {std::vector<std::string>{"x", "-v"}, {"--verbose", "X"}}) {
    EXPECT_EQ(run.Run(arguments), 0) << run.errorOutput;
    EXPECT_TRUE(std::regex_match(
        run.errorOutput, std::regex("Plivex: done in \\d+\\.\\d s: (1 file|0 files) copied, "
                                    "(1 folder|0 folders) created, 0 entries deleted "
                                    "\\(\\d+ entries checked\\)\n")))
        << run.errorOutput;
  }
  // The same job run again without the flag must write nothing to error output.
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(run.errorOutput, "") << "quiet without -v, as cron wants";
}

TEST(RunRecord, ARecordThatCannotBeWrittenIsNoFailureOfTheJob) {
  HeadlessRun run;
  WriteFileText(run.temp.Path("source/a.txt"), "a");
  WriteFileText(run.SettingsPath(),
                run.Settings(0, 1, run.temp.Path("source/"), run.temp.Path("target/")));
  // A file where the record's folder should be.
  WriteFileText(run.temp.Path("state"), "not a folder");
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(ReadFile(run.temp.Path("target/a.txt")), "a");
}

// A night that did not happen must not leave the last good night's record in place.
TEST(RunRecord, ARefusedRunSaysSoWithItsTime) {
  HeadlessRun run;
  const std::string target = run.temp.Path("unplugged/");
  WriteFileText(run.SettingsPath(), run.Settings(0, 0, run.temp.Path("source/"), target));
  const std::string record = run.temp.Path("state/plivex/last-run.log");
  WriteFileText(record, "Plivex: the last run\nEnded: every item done\n");
  // Exit status 3 means the job did not run, here because its target folder is missing. Even so,
  // the record is rewritten.
  EXPECT_EQ(run.Run({"x"}), 3);
  const std::vector<std::string> lines = Lines(ReadFile(record));
  // The fifth line has to be the reason the job did not run, replacing the earlier "every item
  // done".
  ASSERT_EQ(lines.size(), 5u) << ReadFile(record);
  EXPECT_EQ(lines[0], "Plivex: the last run");
  EXPECT_TRUE(
      std::regex_match(lines[1], std::regex("Started: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")))
      << lines[1];
  EXPECT_EQ(lines[4], "Ended: did not run: Target folder does not exist... (" + target + ")");
}

TEST(RunRecord, EachSettingsFileHasARecordOfItsOwnName) {
  const struct {
    const char* settings;
    const char* name;
  } cases[] = {
      {"/home/me/.config/plivex/Plivex.ini", "last-run.log"},  // the default one
      {"/etc/plivex/srv.ini", "last-run@etc-plivex-srv.ini.log"},
      {"/etc/plivex-srv.ini", "last-run@etc-plivex%2Dsrv.ini.log"},
      {"/etc/plivex/srv-2%.ini", "last-run@etc-plivex-srv%2D2%25.ini.log"},
  };
  // The default settings path keeps the plain name. For other paths the slashes become '-', so a
  // literal '-' is written as %2D and '%' as %25. For example, "/etc/plivex-srv.ini" becomes
  // "etc-plivex%2Dsrv.ini".
  for (const auto& c : cases) {
    EXPECT_EQ(RunLogNameFor(c.settings, "/home/me/.config/plivex/Plivex.ini"), c.name)
        << c.settings;
  }
  // Spelled out in full, a 300-character folder would go past the 255-byte limit. The shortened
  // names for 300 and 301 characters must still differ.
  const std::string longName = RunLogNameFor("/" + std::string(300, 'a') + "/b.ini", "");
  EXPECT_LE(longName.size(), 255u) << "a file name holds no more";
  EXPECT_NE(longName, RunLogNameFor("/" + std::string(301, 'a') + "/b.ini", ""));
}

// Two jobs of one user, each with its settings file, at the same moment: both run, each keeps
// its own record; a second run of one of them is kept out and names the first.
TEST(RunRecord, TwoJobsWithTwoSettingsFilesRunAtOnceAndKeepTheirOwnRecords) {
  HeadlessRun first;
  HeadlessRun second;
  // Both runs share one state folder, so their records lie side by side and the second run meets
  // the first one's lock.
  second.stateFolder = first.temp.Path("state");
  const std::string jobs = first.temp.Path("jobs/");
  fs::create_directory(jobs);
  const std::string one = jobs + "one.ini";
  const std::string two = jobs + "two.ini";
  // The first job holds this 3 MiB copy at the gate while the second job runs.
  WriteFileText(first.temp.Path("source/big.bin"), std::string(3 << 20, 'n'));
  WriteFileText(second.temp.Path("source/small.txt"), "s");
  WriteFileText(one, first.Settings(0, 0, first.temp.Path("source/"), first.temp.Path("target/")));
  WriteFileText(two,
                first.Settings(0, 0, second.temp.Path("source/"), second.temp.Path("target/")));

  first.HoldCopies();
  first.Start({"x", "-s", one});
  ASSERT_TRUE(first.WaitAtCopyGate()) << "the first job never reached its copy";
  // A job with a different settings file is not blocked by the held one.
  EXPECT_EQ(second.Run({"x", "--settings", two}), 0) << second.errorOutput;
  EXPECT_EQ(ReadFile(second.temp.Path("target/small.txt")), "s");
  // A second run of one.ini is turned away with exit 3 and names the pid of the run already going.
  EXPECT_EQ(second.Run({"x", "-s", one}), 3);
  EXPECT_EQ(second.errorOutput, "Plivex: Plivex is already running... (the run with pid " +
                                    std::to_string(first.Pid()) + ")\n");
  first.ReleaseCopies();
  EXPECT_EQ(first.Wait(), 0) << first.errorOutput;

  const std::string folder = first.temp.Path("state/plivex/");
  const std::string recordOne = ReadFile(folder + RunLogNameFor(one, ""));
  const std::string recordTwo = ReadFile(folder + RunLogNameFor(two, ""));
  EXPECT_NE(recordOne.find("\nSource: " + first.temp.Path("source/") + "\n"), std::string::npos)
      << recordOne;
  EXPECT_NE(recordOne.find("\nEnded: every item done\n"), std::string::npos) << recordOne;
  EXPECT_NE(recordTwo.find("\nSource: " + second.temp.Path("source/") + "\n"), std::string::npos)
      << recordTwo;
  EXPECT_NE(recordTwo.find("\nEnded: every item done\n"), std::string::npos) << recordTwo;
  // Only the two named settings files ran, so the default record must not exist.
  EXPECT_FALSE(fs::exists(folder + "last-run.log")) << "the default job did not run";
}

}  // namespace
