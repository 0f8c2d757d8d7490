// A job run by root over folders that other users own, as a scheduled backup of every home runs:
// the backup gives nobody anything they could not already read or run. Another user ("the
// attacker", 65534) tries the backup with setpriv; the folders' owner in the source is a third
// user (1234).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/disk_image_posix.h"
#include "engine/failures.h"
#include "engine/walk_fixture.h"

namespace {

const uid_t kAttacker = 65534;
const uid_t kVictim = 1234;
const char kAsAttacker[] = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

struct stat StatOf(const std::string& path) {
  struct stat st = {};
  lstat(path.c_str(), &st);
  return st;
}

// The command's output (paths without blanks); its exit status in *status.
std::string Output(const std::string& command, int* status) {
  std::string text;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  const int result = pclose(pipe);
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void Own(const std::string& path, uid_t owner, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

// The attacker's own copy of `id`, made setuid or setgid: run from a root-owned backup it would
// tell of root's rights.
void MakeProgram(const std::string& path, uid_t owner, mode_t mode) {
  std::filesystem::copy_file("/usr/bin/id", path);
  Own(path, owner, mode);
  SetWriteTime(path, kBaseTime);
}

// A source tree of the three users' entries; the sandbox is open for the attacker to walk.
struct OwnersFixture : WalkFixture {
  OwnersFixture() {
    chmod(box.Root().c_str(), 0755);
    chmod(source.c_str(), 0755);
    chmod(target.c_str(), 0755);
    MakeProgram(S("uid-tool"), kAttacker, 04755);
    MakeProgram(S("gid-tool"), kAttacker, 02755);
    MakeFolder(S(".ssh"));
    WriteFile(S(".ssh/id_rsa"), "secret key");
    Own(S(".ssh/id_rsa"), kVictim, 0644);
    Own(S(".ssh"), kVictim, 0700);
    std::filesystem::create_symlink("uid-tool", S("link"));
    lchown(S("link").c_str(), kAttacker, kAttacker);
  }
};

// What the attacker gets from the backup: the user `id -u` and `id -g` report from each copied
// program, and whether the victim's key can be read.
void ExpectNothingGained(const OwnersFixture& f, const char* what) {
  int status = -1;
  EXPECT_EQ(Output(kAsAttacker + f.T("uid-tool") + " -u", &status), "65534") << what;
  EXPECT_EQ(Output(kAsAttacker + f.T("gid-tool") + " -g", &status), "65534") << what;
  Output(std::string(kAsAttacker) + "cat " + f.T(".ssh/id_rsa"), &status);
  EXPECT_NE(status, 0) << what << ": the attacker read the victim's key from the backup";
}

// The copy's owner, group and bits are the source's, as `cp -a` run by root gives them.
void ExpectSameOwnersAndBits(const OwnersFixture& f, const char* what) {
  for (const char* name : {"uid-tool", "gid-tool", ".ssh", ".ssh/id_rsa", "link"}) {
    const struct stat from = StatOf(f.S(name));
    const struct stat to = StatOf(f.T(name));
    EXPECT_EQ(to.st_uid, from.st_uid) << what << ": " << name;
    EXPECT_EQ(to.st_gid, from.st_gid) << what << ": " << name;
    EXPECT_EQ(to.st_mode, from.st_mode) << what << ": " << name;
  }
}

std::string NeedsRoot() {
  if (geteuid() != 0) return "needs root to give entries to other users";
  if (std::system("command -v setpriv >/dev/null") != 0) return "no setpriv (util-linux)";
  return "";
}

TEST(RootOwners, TheBackupKeepsEachEntrysOwnerSoSetuidAndPrivateFoldersGiveNothing) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  OwnersFixture f;
  f.Run(1);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  EXPECT_EQ(f.result.ownersLost, 0);
  ExpectSameOwnersAndBits(f, "first copy");
  ExpectNothingGained(f, "first copy");
}

TEST(RootOwners, ABackupMadeByTheOldRulesIsHealedCopyingOnlyWhatOthersCouldHaveMoved) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  OwnersFixture f;
  // What earlier versions made of it: everything root's, folders 0755, the bits copied.
  MakeProgram(f.T("uid-tool"), 0, 04755);
  MakeProgram(f.T("gid-tool"), 0, 02755);
  MakeFolder(f.T(".ssh"));
  WriteFile(f.T(".ssh/id_rsa"), "secret key");
  Own(f.T(".ssh"), 0, 0755);
  Own(f.T(".ssh/id_rsa"), 0, 0644);
  std::filesystem::create_symlink("uid-tool", f.T("link"));
  lchown(f.T("link").c_str(), 0, 0);
  SetWriteTime(f.T("link"), WriteTime(f.S("link")));
  const ino_t tool = StatOf(f.T("uid-tool")).st_ino;
  f.Run(1);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  ExpectSameOwnersAndBits(f, "healed");
  ExpectNothingGained(f, "healed");
  // In root's own folder nobody else could have renamed it there, so it is healed in place; the
  // key, in a folder that is the victim's by now, is copied afresh.
  EXPECT_EQ(StatOf(f.T("uid-tool")).st_ino, tool) << "the program was copied again";
}

// The attack on healing: the attacker owns their part of the backup, so after one run they may
// rename the copies of root's and another user's private files (and a folder copy of root's)
// onto the names of their own entries, and backdate their own source files so that no copy is
// due. The next run must not give those copies to the attacker, nor open them wider.
TEST(RootOwners, CopiesRenamedOntoTheAttackersNamesAreNotHandedOver) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  OwnersFixture f;
  MakeFolder(f.S("u"));
  MakeFolder(f.S("u/root-dir"));
  MakeFolder(f.S("u/mine-dir"));
  WriteFile(f.S("u/root-dir/inside"), "ROOT-DIR-SECRET");
  WriteFile(f.S("u/root-secret"), "ROOT-SECRET");
  WriteFile(f.S("u/bob-secret"), "BOB-SECRET");
  WriteFile(f.S("u/mine-1"), "mine 1");
  WriteFile(f.S("u/mine-2"), "mine 2");
  Own(f.S("u/root-secret"), 0, 0600);
  Own(f.S("u/bob-secret"), kVictim, 0600);
  Own(f.S("u/root-dir/inside"), 0, 0644);
  Own(f.S("u/root-dir"), 0, 0700);
  Own(f.S("u/mine-1"), kAttacker, 0644);
  Own(f.S("u/mine-2"), kAttacker, 0644);
  Own(f.S("u/mine-dir"), kAttacker, 0755);
  Own(f.S("u"), kAttacker, 0755);
  f.Run(0);
  ASSERT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  int status = -1;
  const std::string inBackup = "cd " + f.T("u") + " && ";
  Output(inBackup + kAsAttacker +
             "sh -c 'mv root-secret mine-1 && mv bob-secret mine-2 && rmdir mine-dir && "
             "mv root-dir mine-dir'",
         &status);
  ASSERT_EQ(status, 0) << "the attacker could not rename within their own folder";
  Output("cd " + f.S("u") + " && " + kAsAttacker + "touch -d 2000-01-01 mine-1 mine-2", &status);
  ASSERT_EQ(status, 0);
  f.Run(0);
  // The folder copy holds root's file: it stays root's and is reported.
  EXPECT_EQ(FailureLines(f.result.failures).size(), 1u) << FailureList(f.result.failures);
  EXPECT_EQ(StatOf(f.T("u/mine-dir")).st_uid, 0u);
  EXPECT_EQ(StatOf(f.T("u/mine-dir")).st_mode & 0777, 0700u);
  for (const char* name : {"u/mine-1", "u/mine-2"}) {
    EXPECT_EQ(StatOf(f.T(name)).st_uid, kAttacker) << name;
    EXPECT_EQ(ReadFile(f.T(name)), ReadFile(f.S(name))) << name << ": not copied afresh";
  }
  Output(std::string(kAsAttacker) + "grep -r SECRET " + f.T("u"), &status);
  // grep says 0 only for a match; unreadable entries alone make it 2.
  EXPECT_NE(status, 0) << "the attacker read a secret from the backup";
}

TEST(RootOwners, AnEntryWithASecondNameElsewhereIsCopiedAfreshNotGivenAway) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  OwnersFixture f;
  // A root file outside the backup with a second name in it, where the attacker's file of the
  // same name and time is: changing that entry's owner would give the attacker root's file.
  WriteFile(f.box.Path("root-file"), "root's data");
  Own(f.box.Path("root-file"), 0, 0600);
  WriteFile(f.S("notes"), "attacker's notes");
  Own(f.S("notes"), kAttacker, 0644);
  std::filesystem::create_hard_link(f.box.Path("root-file"), f.T("notes"));
  SetWriteTime(f.T("notes"), WriteTime(f.S("notes")));
  f.Run(0);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  const struct stat outside = StatOf(f.box.Path("root-file"));
  EXPECT_EQ(outside.st_uid, 0u);
  EXPECT_EQ(outside.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(f.box.Path("root-file")), "root's data");
  EXPECT_EQ(ReadFile(f.T("notes")), "attacker's notes");
  EXPECT_EQ(StatOf(f.T("notes")).st_uid, kAttacker);
}

// USB disks keep no owners: the copies are root's, so setuid and setgid must go, and the owner
// that can't be kept is no failure.
class RootOwnersOnUsbDisk : public testing::TestWithParam<int> {};

TEST_P(RootOwnersOnUsbDisk, SetuidIsDroppedAndNoFailureIsReported) {
  if (!NeedsRoot().empty()) GTEST_SKIP() << NeedsRoot();
  OwnersFixture f;
  // FAT has no links.
  std::filesystem::remove(f.S("link"));
  MakeFolder(f.box.Path("disk"));
  DiskImage disk(GetParam(), f.box.Path("disk"));
  if (!disk.Skip().empty()) GTEST_SKIP() << disk.Skip();
  ASSERT_EQ(disk.Problem(), "");
  const std::string targetText = disk.Root();
  f.RunOn(f.source, targetText, 0);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  EXPECT_EQ(f.result.ownersLost, 1) << "the job must say that its copies are open to everyone";
  for (const char* name : {"uid-tool", "gid-tool"}) {
    const struct stat st = StatOf(targetText + "/" + name);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    EXPECT_EQ(st.st_mode & (S_ISUID | S_ISGID), 0u) << name;
  }
  EXPECT_EQ(ReadFile(targetText + "/.ssh/id_rsa"), "secret key");
}

INSTANTIATE_TEST_SUITE_P(Disks, RootOwnersOnUsbDisk, testing::Values(kDiskFat, kDiskNtfs),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(param.param == kDiskFat ? "Fat" : "Ntfs");
                         });

}  // namespace
