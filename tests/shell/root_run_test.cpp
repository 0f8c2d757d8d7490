// A scheduled backup run by root over folders that another user (the attacker, 65534) owns. The
// attacker changes their own folders before the run, as that user through setpriv: nothing they
// do leads the job outside those folders or chooses what it does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "job/exit_status.h"
#include "job/messages.h"
#include "shell/headless_run.h"
#include "shell/stderr_lines.h"

namespace {

const uid_t kAttacker = 65534;

std::string NeedsRoot() {
  if (geteuid() != 0) return "needs root to run a job as root over another user's folders";
  if (std::system("command -v setpriv >/dev/null") != 0) return "no setpriv (util-linux)";
  return "";
}

// Runs the shell command in the folder as the attacker; 1 when it succeeded.
int AsAttacker(const std::string& folder, const std::string& command) {
  const std::string line = "cd " + folder +
                           " && setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" +
                           command + "' >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

void GiveToAttacker(const std::string& path) {
  ASSERT_EQ(lchown(path.c_str(), kAttacker, kAttacker), 0) << path;
}

// Every entry below the folder with the content of each file, never following a link.
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> entries;
  if (!fs::exists(fs::symlink_status(folder))) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string line = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      line += "->" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      line += "=" + ReadFile(entry.path().string());
    } else {
      line += "/";
    }
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The program's folder (root's) with the settings beside it; "home", the attacker's, with their
// source and backup; root's folders they would like to reach: "victim" with a backup's worth of
// root's files, "disk/backup" the same on a folder they do not own, "secret" for root alone.
class RootRun : public HeadlessRun {
 public:
  RootRun() {
    chmod(temp.Path("").c_str(), 0755);
    for (const char* name : {"home", "home/src", "home/backup", "home/disk", "home/disk/backup",
                             "victim", "root-disk", "root-disk/backup", "secret"}) {
      fs::create_directories(temp.Path(name));
    }
    WriteFileText(temp.Path("home/src/doc.txt"), "attacker's doc");
    WriteFileText(temp.Path("victim/passwd"), "root's passwd");
    WriteFileText(temp.Path("root-disk/backup/passwd"), "root's passwd");
    WriteFileText(temp.Path("secret/key"), "root's key");
    chmod(temp.Path("secret").c_str(), 0700);
    for (const char* name :
         {"home", "home/src", "home/src/doc.txt", "home/backup", "home/disk", "home/disk/backup"}) {
      GiveToAttacker(temp.Path(name));
    }
  }
  // A synchronizing job with Auto Exit: a job that runs rewrites the file (2 is saved as 1).
  std::string JobSettings(const std::string& source, const std::string& target) {
    return "[Profile]\nSynchronize Target=1\nMinimize On Use=2\nAuto Exit=1\nSource Folder=" +
           temp.Path(source) + "\nTarget Folder=" + temp.Path(target) + "\n";
  }
  void Configure(const std::string& source, const std::string& target) {
    WriteFileText(SettingsPath(), JobSettings(source, target));
  }
  std::vector<std::string> RootsFolders() {
    std::vector<std::string> all;
    for (const char* name : {"victim", "root-disk", "secret"}) {
      for (const std::string& line : Tree(temp.Path(name))) all.push_back(name + ("/" + line));
    }
    return all;
  }
};

TEST(RootRunLinks, ALinkOfAnotherUserOnTheWayToEitherFolderRefusesTheJob) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  struct Case {
    const char* what;
    const char* target;          // configured, below the program's folder
    const char* attackerChange;  // run as the attacker in the program's folder
    int sourceRefused;
    int targetRefused;
  };
  const Case cases[] = {
      {"the backup becomes a link to root's folder", "home/backup/",
       "rm -rf home/backup && ln -s ../victim home/backup", 0, 1},
      {"a folder above the backup becomes a link", "home/disk/backup/",
       "rm -rf home/disk && ln -s ../root-disk home/disk", 0, 1},
      {"the source becomes a link to root's private folder", "home/backup/",
       "rm -rf home/src && ln -s ../secret home/src", 1, 0},
      {"both", "home/backup/",
       "rm -rf home/src home/backup && ln -s ../secret home/src && ln -s ../victim home/backup", 1,
       1},
  };
  for (const Case& c : cases) {
    RootRun run;
    std::string expectedErrors;
    if (c.sourceRefused) {
      expectedErrors += HeadlessMessageText(kSourceLinkMessage, run.temp.Path("home/src/"));
    }
    if (c.targetRefused) {
      expectedErrors += HeadlessMessageText(kTargetLinkMessage, run.temp.Path(c.target));
    }
    run.Configure("home/src/", c.target);
    const std::string settings = ReadFile(run.SettingsPath());
    const std::vector<std::string> roots = run.RootsFolders();
    ASSERT_TRUE(AsAttacker(run.temp.Path(""), c.attackerChange)) << c.what;
    const std::vector<std::string> home = Tree(run.temp.Path("home"));
    EXPECT_EQ(run.Run({"x"}), kExitNotRun) << c.what;
    EXPECT_EQ(run.errorOutput, expectedErrors) << c.what;
    EXPECT_EQ(run.RootsFolders(), roots) << c.what;
    EXPECT_EQ(Tree(run.temp.Path("home")), home) << c.what;
    EXPECT_EQ(ReadFile(run.SettingsPath()), settings) << c.what << ": the job ran";
  }
}

TEST(RootRunLinks, RootsOwnLinksAreFollowed) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  RootRun run;
  // In root's own folder: nobody else could have put it there.
  fs::create_directory_symlink("root-disk", run.temp.Path("disk-link"));
  run.Configure("home/src/", "disk-link/backup/");
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(Tree(run.temp.Path("root-disk")),
            std::vector<std::string>({"backup/", "backup/doc.txt=attacker's doc"}));
}

// Root's own link is followed only where root put it: the attacker may give it a second name in
// their folder (a hard link, where the kernel does not protect them), or move one that stands in
// their folder (a backup's copy of a link is root's) onto the name of a root.
TEST(RootRunLinks, RootsLinkInAnotherUsersFolderIsNotFollowed) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  struct Case {
    const char* what;
    int hardLink;  // else moved by the attacker
  };
  for (const Case& c :
       {Case{"a second name of root's link", 1}, Case{"root's link moved by the attacker", 0}}) {
    RootRun run;
    run.Configure("home/src/", "home/backup/");
    fs::remove_all(run.temp.Path("home/backup"));
    if (c.hardLink) {
      // What the attacker does with fs.protected_hardlinks=0; root makes the name here, as the
      // test can't change that setting for the whole machine.
      fs::create_directory_symlink(run.temp.Path("victim"), run.temp.Path("victim-link"));
      ASSERT_EQ(linkat(AT_FDCWD, run.temp.Path("victim-link").c_str(), AT_FDCWD,
                       run.temp.Path("home/backup").c_str(), 0),
                0);
    } else {
      fs::create_directory_symlink("../victim", run.temp.Path("home/link-copy"));
      ASSERT_TRUE(AsAttacker(run.temp.Path("home"), "mv link-copy backup")) << c.what;
    }
    const std::vector<std::string> roots = run.RootsFolders();
    EXPECT_EQ(run.Run({"x"}), kExitNotRun) << c.what;
    EXPECT_EQ(run.errorOutput,
              HeadlessMessageText(kTargetLinkMessage, run.temp.Path("home/backup/")))
        << c.what;
    EXPECT_EQ(run.RootsFolders(), roots) << c.what;
  }
}

// Root run with another user's XDG_STATE_HOME (a su without -, a unit that keeps the user's
// environment): the record is not written through that user's folders or links.
TEST(RootRunRecord, TheRecordIsNotWrittenWhereAnotherUserSteersIt) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  struct Case {
    const char* what;
    const char* attackerChange;  // run as the attacker in their home folder
  };
  const Case cases[] = {
      {"the state folder is the attacker's", "mkdir state"},
      {"the program's folder in it leads to root's folder",
       "mkdir state && ln -s ../../victim state/plivex"},
  };
  for (const Case& c : cases) {
    RootRun run;
    run.Configure("home/src/", "home/backup/");
    run.stateFolder = run.temp.Path("home/state");
    ASSERT_TRUE(AsAttacker(run.temp.Path("home"), c.attackerChange)) << c.what;
    const std::vector<std::string> roots = run.RootsFolders();
    const std::vector<std::string> state = Tree(run.temp.Path("home/state"));
    EXPECT_EQ(run.Run({"x"}), 0) << c.what << ": " << run.errorOutput;
    EXPECT_EQ(ReadFile(run.temp.Path("home/backup/doc.txt")), "attacker's doc") << c.what;
    EXPECT_EQ(run.RootsFolders(), roots) << c.what;
    EXPECT_EQ(Tree(run.temp.Path("home/state")), state) << c.what;
  }
}

TEST(RootRunSettings, SettingsAnotherUserCouldHaveChosenAreNotRead) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  struct Case {
    const char* what;
    int besideProgram;  // else in the configuration folder of XDG_CONFIG_HOME
    // Run as root on the folder holding the file: 1 the file, 2 its folder, 3 a link to the
    // configuration folder.
    int change;
    int refused;
  };
  const Case cases[] = {
      {"the attacker owns the file", 1, 1, 1},
      {"anyone may write the file", 1, 2, 1},
      {"the attacker owns the configuration folder", 0, 1, 1},
      {"the attacker's link leads to the configuration folder", 0, 3, 1},
      {"root's own file", 1, 0, 0},
      {"root's own configuration folder", 0, 0, 0},
  };
  for (const Case& c : cases) {
    RootRun run;
    Sandbox home;
    chmod(home.Path("").c_str(), 0755);
    std::string path = run.SettingsPath();
    if (!c.besideProgram) {
      // The program's folder is no longer root's own, so its settings are in XDG_CONFIG_HOME.
      GiveToAttacker(run.temp.Path(""));
      fs::create_directories(home.Path("config/plivex"));
      std::string config = home.Path("config");
      if (c.change == 1) {
        GiveToAttacker(config);
      } else if (c.change == 3) {
        config = home.Path("link");
        fs::create_directory_symlink(home.Path("config"), config);
        GiveToAttacker(config);
      }
      run.extraEnvironment = {"XDG_CONFIG_HOME=" + config};
      path = config + "/plivex/Plivex.ini";
    }
    WriteFileText(path, run.JobSettings("home/src/", "home/backup/"));
    if (c.besideProgram && c.change == 1) GiveToAttacker(path);
    if (c.besideProgram && c.change == 2) chmod(path.c_str(), 0666);
    const std::string settings = ReadFile(path);
    EXPECT_EQ(run.Run({"x"}), c.refused ? kExitNotRun : kExitDone) << c.what;
    if (c.refused) {
      EXPECT_EQ(run.errorOutput, HeadlessMessageText(kSettingsNotTrustedMessage, path)) << c.what;
      EXPECT_EQ(Tree(run.temp.Path("home/backup")), std::vector<std::string>()) << c.what;
      EXPECT_EQ(ReadFile(path), settings) << c.what;
    } else {
      EXPECT_EQ(run.errorOutput, "") << c.what;
      EXPECT_EQ(Tree(run.temp.Path("home/backup")),
                std::vector<std::string>({"doc.txt=attacker's doc"}))
          << c.what;
    }
  }
}

// A user's own job keeps no owner but their own, so setuid and setgid on a copy would hand out
// that user's rights to whoever runs it; the other bits are the source's.
TEST(UserRunModes, AUsersCopiesLoseSetuidAndSetgidAndPrivateFoldersStayPrivate) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  HeadlessRun run;
  fs::create_directory(run.temp.Path("source/private"));
  WriteFileText(run.temp.Path("source/private/key"), "key");
  fs::copy_file("/usr/bin/id", run.temp.Path("source/uid-tool"));
  fs::copy_file("/usr/bin/id", run.temp.Path("source/gid-tool"));
  WriteFileText(run.SettingsPath(),
                run.Settings(0, 0, run.temp.Path("source/"), run.temp.Path("target/")));
  run.AsUnprivilegedUser();
  struct Entry {
    const char* name;
    mode_t source;
    mode_t expected;
  };
  const Entry entries[] = {
      {"uid-tool", 04755, 0755},
      {"gid-tool", 02750, 0750},
      {"private/key", 0640, 0640},
      {"private", 0700, 0700},
  };
  for (const Entry& e : entries)
    chmod(run.temp.Path("source/" + std::string(e.name)).c_str(), e.source);
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(run.errorOutput, "");
  for (const Entry& e : entries) {
    struct stat st = {};
    ASSERT_EQ(lstat(run.temp.Path("target/" + std::string(e.name)).c_str(), &st), 0) << e.name;
    EXPECT_EQ(st.st_mode & 07777, e.expected) << e.name;
    EXPECT_EQ(st.st_uid, kAttacker) << e.name;
  }
}

}  // namespace
