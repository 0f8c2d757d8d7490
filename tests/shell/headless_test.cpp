#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "common/sandbox.h"
#include "job/exit_status.h"
#include "job/messages.h"
#include "shell/headless_run.h"
#include "shell/stderr_lines.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

TEST(HeadlessMessageTest, OneLineWithItsSubject) {
  EXPECT_EQ(HeadlessMessageText("First...\r\n\r\nSecond"), "Plivex: First...\n");
  EXPECT_EQ(HeadlessMessageText("First...\r\n\r\nSecond", "/media/usb/backup/"),
            "Plivex: First... (/media/usb/backup/)\n");
  EXPECT_EQ(HeadlessMessageText("Question...Sure?"), "Plivex: Question...Sure?\n");
}

TEST(HeadlessTest, CopiesTheTreeAndLeavesTheSettingsFileAlone) {
  HeadlessRun run;
  fs::create_directory(run.temp.Path("source/sub"));
  WriteFileText(run.temp.Path("source/a.txt"), "alpha");
  WriteFileText(run.temp.Path("source/sub/b.txt"), "beta");
  WriteFileText(run.temp.Path("target/stale.txt"), "old");
  const std::string settings =
      "; by hand\r\n[profile]\r\nsynchronize target = 1\r\nSource Folder=" +
      run.temp.Path("source/") + "\r\nTarget Folder=" + run.temp.Path("target/") + "\r\n";
  WriteFileText(run.SettingsPath(), settings);
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(ReadFile(run.temp.Path("target/a.txt")), "alpha");
  EXPECT_EQ(ReadFile(run.temp.Path("target/sub/b.txt")), "beta");
  EXPECT_FALSE(fs::exists(run.temp.Path("target/stale.txt")));
  EXPECT_EQ(ReadFile(run.SettingsPath()), settings);
}

TEST(HeadlessTest, RefusedConfigurationPrintsItsMessagesAndKeepsTheFile) {
  HeadlessRun run;
  const std::string settings =
      run.Settings(1, 1, run.temp.Path("no source/"), run.temp.Path("no target/"));
  WriteFileText(run.SettingsPath(), settings);
  EXPECT_EQ(run.Run({"X"}), 3) << "the job did not run";
  EXPECT_EQ(run.errorOutput,
            "Plivex: Source folder does not exist... (" + run.temp.Path("no source/") + ")\n" +
                "Plivex: Target folder does not exist... (" + run.temp.Path("no target/") + ")\n");
  EXPECT_EQ(ReadFile(run.SettingsPath()), settings);
}

// A preview that cannot run says why on stderr and leaves the record of the last run as it was.
TEST(HeadlessTest, APreviewThatCannotRunLeavesTheLastRecord) {
  HeadlessRun run;
  WriteFileText(run.temp.Path("source/a.txt"), "alpha");
  WriteFileText(run.SettingsPath(),
                run.Settings(1, 0, run.temp.Path("source/"), run.temp.Path("target/")));
  ASSERT_EQ(run.Run({"x"}), 0) << run.errorOutput;
  const std::string record = ReadFile(run.temp.Path("state/plivex/last-run.log"));
  ASSERT_NE(record.find("Ended: every item done"), std::string::npos) << record;

  WriteFileText(run.SettingsPath(),
                run.Settings(1, 0, run.temp.Path("source/"), run.temp.Path("no target/")));
  EXPECT_EQ(run.Run({"x", "--dry-run"}), 3);
  EXPECT_EQ(run.errorOutput,
            "Plivex: Target folder does not exist... (" + run.temp.Path("no target/") + ")\n");
  EXPECT_EQ(ReadFile(run.temp.Path("state/plivex/last-run.log")), record);
  // A real run refused the same way does leave its record.
  EXPECT_EQ(run.Run({"x"}), 3);
  EXPECT_NE(ReadFile(run.temp.Path("state/plivex/last-run.log")).find("Ended: did not run: "),
            std::string::npos);
}

// A settings file written by hand keeps its comments, its other sections and keys and its line
// ends after an Auto Exit run saves it: only the five keys change (the option 2 is saved as the
// box shows it, 1), and the one missing is added.
TEST(HeadlessTest, AutoExitSavesOnlyTheFiveKeysOfAHandWrittenFile) {
  HeadlessRun run;
  WriteFileText(run.temp.Path("source/a.txt"), "alpha");
  const std::string source = run.temp.Path("source/");
  const std::string target = run.temp.Path("target/");
  const std::string head =
      "; nightly photos\r\n# by hand\r\n[Other]\r\nkey=1\r\n\r\n[Profile]\r\n"
      "Auto Exit=1\r\n; keep it small\r\nMinimize On Use=2\r\nNote=keep me\r\n";
  const std::string folders = "Source Folder=" + source + "\r\nTarget Folder=" + target + "\r\n";
  WriteFileText(run.SettingsPath(), head + folders + "\r\n[Last]\r\nx=y\r\n");
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(ReadFile(run.temp.Path("target/a.txt")), "alpha");
  std::string expectedHead = head;
  expectedHead.replace(expectedHead.find("Minimize On Use=2"), 17, "Minimize On Use=1");
  EXPECT_EQ(ReadFile(run.SettingsPath()),
            expectedHead + folders + "Synchronize Target=0\r\n\r\n[Last]\r\nx=y\r\n");
}

TEST(HeadlessTest, WithoutTheArgumentXItNeedsADisplay) {
  const std::vector<std::vector<std::string>> cases = {{}, {"y"}, {"xx"}, {"-"}};
  for (const auto& arguments : cases) {
    HeadlessRun run;
    EXPECT_EQ(run.Run(arguments), 2) << arguments.size() << " arguments";
    EXPECT_EQ(run.errorOutput,
              "Plivex: needs a display (run \"plivex x\" to back up without one)\n");
    EXPECT_FALSE(fs::exists(run.SettingsPath()));
  }
}

// The signal comes while a copy is surely under way, held at the gate: the job ends there, the
// old backup of that file stays whole with no trace of the copy, nothing after it is copied, the
// record tells the stop, and closing saves the settings.
TEST(HeadlessTest, TermSignalStopsTheJobInTheMiddleOfACopyAndSaves) {
  HeadlessRun run;
  const std::string source = run.temp.Path("source/");
  const std::string target = run.temp.Path("target/");
  // Three kernel copies of at most 1 MiB each: the stop is seen after the first.
  WriteFileText(source + "big.bin", std::string(3 << 20, 'n'));
  WriteFileText(target + "big.bin", "old backup");
  SetWriteTimeSeconds(target + "big.bin", 1600000000);
  fs::create_directory(source + "later");
  WriteFileText(source + "later/a.txt", "a");
  WriteFileText(run.SettingsPath(), "[Profile]\nMinimize On Use=1\nAuto Exit=1\nSource Folder=" +
                                        source + "\nTarget Folder=" + target + "\n");
  run.HoldCopies();
  run.Start({"x"});
  ASSERT_TRUE(run.WaitAtCopyGate()) << "the job never reached its copy";
  ASSERT_EQ(kill(run.Pid(), SIGTERM), 0);
  run.ReleaseCopies();
  // Stopped, the backup is not whole: a scheduler must not take it for one.
  EXPECT_EQ(run.Wait(), kExitFailed);
  EXPECT_EQ(run.errorOutput, "");

  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    names.push_back(fs::relative(entry.path(), target).string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"big.bin"}) << "no temporary, nothing after the stop";
  EXPECT_TRUE(ReadFile(target + "big.bin") == "old backup") << "the old backup is kept whole";
  const std::string record = ReadFile(run.temp.Path("state/plivex/last-run.log"));
  EXPECT_NE(record.find("\nEnded: stopped by the user\nFiles copied: 0\n"), std::string::npos)
      << record;
  // Closing saves: the loaded options go back into the file, the one missing added.
  EXPECT_EQ(ReadFile(run.SettingsPath()),
            "[Profile]\nMinimize On Use=1\nAuto Exit=1\nSource Folder=" + source +
                "\nTarget Folder=" + target + "\nSynchronize Target=0\n");
}

// A job whose copy never comes back (held at the gate as a thread waits in the kernel for a FUSE
// driver that never answers) can't take the stop: a second signal ends the process at once, as a
// failed run, and a later run is not told that one is still going.
TEST(HeadlessTest, ASecondSignalEndsAJobStuckInACopy) {
  HeadlessRun run;
  const std::string source = run.temp.Path("source/");
  const std::string target = run.temp.Path("target/");
  WriteFileText(source + "stuck.bin", std::string(1 << 20, 's'));
  WriteFileText(run.SettingsPath(),
                "[Profile]\nSource Folder=" + source + "\nTarget Folder=" + target + "\n");
  run.HoldCopies();
  run.Start({"x"});
  ASSERT_TRUE(run.WaitAtCopyGate()) << "the job never reached its copy";
  // Two of one kind sent at once may arrive as one: an interrupt, then a termination.
  ASSERT_EQ(kill(run.Pid(), SIGINT), 0);
  ASSERT_EQ(kill(run.Pid(), SIGTERM), 0);
  const int status = run.Wait();
  run.ReleaseCopies();
  EXPECT_EQ(status, kExitFailed);
  EXPECT_NE(run.errorOutput.find("did not stop in time"), std::string::npos) << run.errorOutput;
  // The lock went with the process: the next run copies the file.
  run.Start({"x"});
  EXPECT_EQ(run.Wait(), kExitDone) << run.errorOutput;
  EXPECT_EQ(ReadFile(target + "stuck.bin").size(), 1u << 20);
}

// Holds the lock of the settings file, as a running job with pid 4242 would.
class HeldLock {
 public:
  explicit HeldLock(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
    EXPECT_EQ(write(fd_, "run 4242\n", 9), 9);
  }
  ~HeldLock() { close(fd_); }

 private:
  int fd_;
};

TEST(HeadlessTest, HelpTellsTheUsageTheSettingsFileAndTheExitStatuses) {
  HeadlessRun run;
  EXPECT_EQ(run.Run({"--help"}), 0);
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(run.output.rfind("Usage: plivex [x] [-v] [-n] [--confirm-deletes] [-s FILE]\n", 0), 0u)
      << run.output;
  // The copy runs from a folder of the running user's own: its settings are beside it.
  for (const std::string& line :
       {"Settings file: " + run.SettingsPath() + "\n", std::string("  plivex x "),
        std::string("  0  the job ran"), std::string("  1  the job ran, but some items"),
        std::string("  2  an unknown option"), std::string("  3  the job did not run")}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << " in:\n" << run.output;
  }
}

TEST(HeadlessTest, OptionsAreAnsweredWithoutADisplayEvenWhileAnotherInstanceRuns) {
  HeadlessRun run;
  HeldLock lock(run.temp.Path(".Plivex.ini.lock"));
  ASSERT_EQ(run.Run({"-h"}), 0);
  const std::string usage = run.output;
  const std::string running = "Plivex: Plivex is already running... (the run with pid 4242)\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    std::string errorOutput;
  };
  const Case cases[] = {
      {{"--version"}, 0, "plivex 1.05\n", ""},
      {{"-V"}, 0, "plivex 1.05\n", ""},
      {{"--help"}, 0, usage, ""},
      {{"x", "-h"}, 0, usage, ""},
      {{"--bogus"}, 2, "", "Plivex: unknown option --bogus\n" + usage},
      {{"-x"}, 2, "", "Plivex: unknown option -x\n" + usage},
      {{"x", "-s"}, 2, "", "Plivex: -s needs the settings file after it\n" + usage},
      // The control: without an option the held lock is what answers.
      {{"x"}, 3, "", running},
  };
  for (const Case& c : cases) {
    const std::string shown = c.arguments.back();
    EXPECT_EQ(run.Run(c.arguments), c.exitCode) << shown;
    EXPECT_EQ(run.output, c.output) << shown;
    EXPECT_EQ(run.errorOutput, c.errorOutput) << shown;
    EXPECT_FALSE(fs::exists(run.SettingsPath())) << shown;
  }
}

// Makes a path reachable and usable by the unprivileged account the test runs the program as.
void GiveToNobody(const std::string& path) {
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
}

TEST(HeadlessTest, AProgramInAFolderNotTheUsersOwnKeepsItsSettingsInTheConfigFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand folders to another account";
  struct Case {
    const char* name;
    int folderOwnedByNobody;
    int worldWritable;
    int runAsNobody;
    int besideExpected;
  };
  const Case cases[] = {
      {"root runs a copy in a folder of its own", 0, 0, 0, 1},
      {"root runs a copy in another user's folder", 1, 0, 0, 0},
      {"root runs a copy in a folder anyone may write", 0, 1, 0, 0},
      {"a user runs a copy in root's folder", 0, 0, 1, 0},
      {"a user runs a copy in a folder of their own", 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    // The user's home, apart from the program's folder: root reads only settings of its own.
    Sandbox home;
    chmod(home.Root().c_str(), 0755);
    fs::create_directory(home.Path("config"));
    WriteFileText(run.temp.Path("source/a.txt"), "alpha");
    for (const char* name : {"source", "source/a.txt", "target"}) {
      GiveToNobody(run.temp.Path(name));
    }
    if (c.runAsNobody) GiveToNobody(home.Path("config"));
    if (c.folderOwnedByNobody) GiveToNobody(run.temp.Path(""));
    if (c.worldWritable) fs::permissions(run.temp.Path(""), fs::perms::all | fs::perms::sticky_bit);
    if (c.runAsNobody) run.RunAsNobody();
    run.extraEnvironment = {"XDG_CONFIG_HOME=" + home.Path("config"),
                            "HOME=" + home.Path("config")};
    const std::string configPath = home.Path("config/plivex/Plivex.ini");
    const std::string expectedPath = c.besideExpected ? run.SettingsPath() : configPath;
    const std::string otherPath = c.besideExpected ? configPath : run.SettingsPath();
    const std::string wrong = run.Settings(0, 0, "/nowhere/", "/nowhere/");
    // Beside a program that is not the user's own lies a file naming a missing source: reading
    // it would refuse the job.
    if (!c.besideExpected) WriteFileText(run.SettingsPath(), wrong);
    fs::create_directory(home.Path("config/plivex"));
    WriteFileText(expectedPath, "[Profile]\nMinimize On Use=2\nAuto Exit=1\nSource Folder=" +
                                    run.temp.Path("source/") +
                                    "\nTarget Folder=" + run.temp.Path("target/") + "\n");
    if (c.runAsNobody) {
      GiveToNobody(home.Path("config/plivex"));
      GiveToNobody(expectedPath);
    }
    EXPECT_EQ(run.Run({"x"}), 0) << c.name << ": " << run.errorOutput;
    EXPECT_EQ(run.errorOutput, "") << c.name;
    EXPECT_EQ(ReadFile(run.temp.Path("target/a.txt")), "alpha") << c.name;
    // Auto Exit saved the options back (2 becomes 1) into the file it read.
    EXPECT_NE(ReadFile(expectedPath).find("Minimize On Use=1\n"), std::string::npos) << c.name;
    if (c.besideExpected) {
      EXPECT_FALSE(fs::exists(otherPath)) << c.name;
    } else {
      EXPECT_EQ(ReadFile(otherPath), wrong) << c.name;
    }
  }
}

}  // namespace
