// What a copy keeps besides its data and time: ACLs and extended attributes as `cp -a` keeps them,
// no setuid from a mount that grants none, and never more bytes than its source had when opened.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "common/copy_gate.h"
#include "engine/failures.h"
#include "engine/walk_fixture.h"

namespace {

// The command's standard output; its exit status in *status.
std::string Output(const std::string& command, int* status) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  const int result = pclose(pipe);
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return text;
}

// The ACL as getfacl shows it, without the header that names the file.
std::string Acl(const std::string& path) {
  int status = -1;
  const std::string text = Output("getfacl -cp '" + path + "' 2>&1", &status);
  return status == 0 ? text : "getfacl failed: " + text;
}

void SetAcl(const std::string& path, const std::string& entries) {
  const std::string command = "setfacl -m '" + entries + "' '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string NeedsAclTools() {
  if (std::system("command -v getfacl >/dev/null && command -v setfacl >/dev/null") != 0)
    return "no getfacl/setfacl (package acl)";
  return "";
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t got = lgetxattr(path.c_str(), name, value, sizeof value);
  return got < 0 ? "(none)" : std::string(value, static_cast<size_t>(got));
}

mode_t ModeOf(const std::string& path) {
  struct stat st = {};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A private file shared with one more user and no group, in a folder whose default ACL gives
// new entries to that user: the group of the file must not read its copy.
TEST(Attributes, AclsAndUserAttributesAreCopiedAndKeptUpToDate) {
  if (!NeedsAclTools().empty()) GTEST_SKIP() << NeedsAclTools();
  WalkFixture f;
  MakeFolder(f.S("shared"));
  WriteFile(f.S("shared/plan"), "plan");
  chmod(f.S("shared/plan").c_str(), 0640);
  SetAcl(f.S("shared/plan"), "g::---,u:4243:r--,m::r--");
  SetAcl(f.S("shared"), "d:u:4243:rx");
  ASSERT_EQ(setxattr(f.S("shared/plan").c_str(), "user.origin", "scanner", 7, 0), 0)
      << "the sandbox's disk keeps no user attributes";
  SetWriteTime(f.S("shared/plan"), kBaseTime);
  f.Run(0);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  for (const char* name : {"shared", "shared/plan"}) {
    EXPECT_EQ(Acl(f.T(name)), Acl(f.S(name))) << name;
    EXPECT_EQ(ModeOf(f.T(name)), ModeOf(f.S(name))) << name;
  }
  EXPECT_EQ(Attribute(f.T("shared/plan"), "user.origin"), "scanner");

  // Changed on the source without a new write time: the next run brings the copy in line.
  SetAcl(f.S("shared/plan"), "u:4244:r--");
  ASSERT_EQ(removexattr(f.S("shared/plan").c_str(), "user.origin"), 0);
  SetAcl(f.S("shared"), "u:4245:rx");
  f.Run(0);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  for (const char* name : {"shared", "shared/plan"}) {
    EXPECT_EQ(Acl(f.T(name)), Acl(f.S(name))) << name << " after the change";
  }
  EXPECT_EQ(Attribute(f.T("shared/plan"), "user.origin"), "(none)");
  // And nothing more to do once they match.
  f.Run(0);
  EXPECT_EQ(f.result.counts.filesCopied, 0u);
}

// A user's stick mounted nosuid inside the source: a file there that claims root's setuid grants
// nothing, and its copy on a disk that does grant it must not either.
TEST(Attributes, NoSetuidFromANosuidMount) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  WalkFixture f;
  MakeFolder(f.S("stick"));
  if (mount("none", f.S("stick").c_str(), "tmpfs", MS_NOSUID, "size=1m") != 0)
    GTEST_SKIP() << "no tmpfs mount here";
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{f.S("stick")};
  WriteFile(f.S("stick/tool"), "#!/bin/sh\nid -u\n");
  ASSERT_EQ(chown(f.S("stick/tool").c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(f.S("stick/tool").c_str(), 06755), 0);
  WriteFile(f.S("tool"), "#!/bin/sh\nid -u\n");
  ASSERT_EQ(chmod(f.S("tool").c_str(), 06755), 0);
  f.Run(0);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  EXPECT_EQ(ModeOf(f.T("stick/tool")), 0755u);
  // Beside it, on the disk that grants setuid, root's own setuid file keeps it.
  EXPECT_EQ(ModeOf(f.T("tool")), 06755u);
}

// A file that grows while it is copied (one truncate can make it fill the target's disk): the
// copy takes no more than the size at open, is dropped as no version of the file, and the failure
// says so; the next run copies the file as it is then.
TEST(Attributes, AFileThatGrowsWhileCopiedIsReportedAndCopiedNextRun) {
  WalkFixture f;
  const std::string data(1 << 20, 'd');
  WriteFile(f.S("grows"), data);
  WriteFile(f.T("grows"), "old copy", kBaseTime - kTick);
  CloseCopyGate();
  std::thread worker([&] { f.Run(0); });
  const int held = WaitForCopyAtGate();
  // Far past what the target could hold if the copy read on to the end.
  std::filesystem::resize_file(f.S("grows"), 64ull << 30);
  OpenCopyGate();
  worker.join();
  ASSERT_EQ(held, 1) << "the job never reached a copy";
  ASSERT_EQ(FailureLines(f.result.failures).size(), 1u) << FailureList(f.result.failures);
  EXPECT_EQ(f.result.failures.items[0].path, "grows");
  EXPECT_EQ(f.result.failures.items[0].kind, FailureKind::kChanged)
      << FailureList(f.result.failures);
  EXPECT_EQ(ReadFile(f.T("grows")), "old copy");
  EXPECT_EQ(CopyTempVisible(f.target), 0);
  std::filesystem::resize_file(f.S("grows"), 2 << 20);
  f.Run(0);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  EXPECT_EQ(std::filesystem::file_size(f.T("grows")), 2u << 20);
}

}  // namespace
