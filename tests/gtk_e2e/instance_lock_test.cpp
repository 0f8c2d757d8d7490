#include "shell/instance_lock_posix.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plivex-lock-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string folder_;
};

TEST_F(InstanceLockTest, LockPathIsInTheRuntimeFolderElseTmp) {
  setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  EXPECT_EQ(InstanceLockPath("plivex"), folder_ + "/plivex.lock");
  setenv("XDG_RUNTIME_DIR", (folder_ + "/").c_str(), 1);
  EXPECT_EQ(InstanceLockPath("Plivex.exe"), folder_ + "/Plivex.exe.lock");
  setenv("XDG_RUNTIME_DIR", "", 1);
  EXPECT_EQ(InstanceLockPath("plivex"), "/tmp/plivex.lock");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(InstanceLockPath("plivex"), "/tmp/plivex.lock");
}

// IsAlreadyRunning in a child process: its answer, 0 or 1.
static int AnswerInChild(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) _exit(IsAlreadyRunning(path));
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A second process with the same lock file is kept out while the first lives, and gets in once
// the first has ended; another file name is never kept out.
TEST_F(InstanceLockTest, SecondProcessIsKeptOutUntilTheFirstEnds) {
  const std::string lock = folder_ + "/plivex.lock";
  int answer[2], release[2];
  ASSERT_EQ(pipe(answer), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(release[1]);
    close(answer[0]);
    const char running = static_cast<char>('0' + IsAlreadyRunning(lock));
    (void)!write(answer[1], &running, 1);
    char c;
    (void)!read(release[0], &c, 1);  // holds the lock until the parent has looked
    _exit(0);
  }
  close(release[0]);
  char first = 0;
  ASSERT_EQ(read(answer[0], &first, 1), 1);
  EXPECT_EQ(first, '0') << "the first process found the lock taken";
  EXPECT_EQ(AnswerInChild(lock), 1);
  EXPECT_EQ(AnswerInChild(folder_ + "/plivex-copy.lock"), 0);
  close(release[1]);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(AnswerInChild(lock), 0);
}

TEST_F(InstanceLockTest, UnusableLockFolderKeepsNobodyOut) {
  EXPECT_EQ(IsAlreadyRunning(folder_ + "/missing/plivex.lock"), 0);
  EXPECT_EQ(IsAlreadyRunning(folder_ + "/missing/plivex.lock"), 0);
}
