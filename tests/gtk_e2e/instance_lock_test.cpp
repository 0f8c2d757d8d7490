#include "shell/instance_lock_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/sandbox.h"

namespace fs = std::filesystem;

class InstanceLockTest : public testing::Test {
 protected:
  Sandbox box_;
  std::string folder_ = box_.Root();
};

TEST_F(InstanceLockTest, LockPathIsInTheRuntimeFolder) {
  setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  EXPECT_EQ(InstanceLockPath("plivex"), folder_ + "/plivex.lock");
  setenv("XDG_RUNTIME_DIR", (folder_ + "/").c_str(), 1);
  EXPECT_EQ(InstanceLockPath("Plivex.exe"), folder_ + "/Plivex.exe.lock");
  unsetenv("XDG_RUNTIME_DIR");
}

// Without a runtime folder the lock lives in a folder of the user's own, made private, below the
// shared temporary folder; never one file that all users share.
TEST_F(InstanceLockTest, WithoutRuntimeFolderTheLockIsPerUser) {
  for (const char* runtime : {"", static_cast<const char*>(nullptr)}) {
    if (runtime) {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    const std::string own = folder_ + "/plivex-" + std::to_string(geteuid());
    EXPECT_EQ(InstanceLockPath("plivex", folder_), own + "/plivex.lock");
    struct stat info;
    ASSERT_EQ(lstat(own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
  }
}

// A place that another user made first, a link, or a folder others can write is not used.
TEST_F(InstanceLockTest, PerUserFolderThatIsNotPrivatelyOursIsRefused) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string own = folder_ + "/plivex-" + std::to_string(geteuid());
  const std::string elsewhere = folder_ + "/elsewhere";
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"a link to a folder of ours",
       [&] { ASSERT_EQ(symlink(elsewhere.c_str(), own.c_str()), 0); }},
      {"another user's folder",
       [&] {
         ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
         ASSERT_EQ(chown(own.c_str(), 65534, 65534), 0);
       }},
      {"a folder others can write",
       [&] {
         ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
         ASSERT_EQ(chmod(own.c_str(), 0777), 0);
       }},
      {"a file", [&] { ASSERT_EQ(close(open(own.c_str(), O_CREAT | O_WRONLY, 0600)), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(own);
    c.make();
    EXPECT_EQ(InstanceLockPath("plivex", folder_), "");
    EXPECT_EQ(IsAlreadyRunning(""), 0) << "an unusable lock keeps nobody out";
  }
}

// IsAlreadyRunning in a child process: its answer, 0 or 1.
static int AnswerInChild(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) _exit(IsAlreadyRunning(path));
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child process that takes the lock and holds it until Release, or the end of the test.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int answer[2], release[2];
    if (pipe(answer) != 0) return;
    if (pipe(release) != 0) {
      close(answer[0]);
      close(answer[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(release[1]);
      close(answer[0]);
      const char running = static_cast<char>('0' + IsAlreadyRunning(path));
      (void)!write(answer[1], &running, 1);
      char c;
      (void)!read(release[0], &c, 1);  // holds the lock until the parent has looked
      _exit(0);
    }
    close(release[0]);
    close(answer[1]);
    release_ = release[1];
    char first = 0;
    if (read(answer[0], &first, 1) == 1) answer_ = first - '0';
    close(answer[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // IsAlreadyRunning's answer in the holder: 0 when it took the lock, -1 when it never answered.
  int answer() const { return answer_; }
  void Release() {
    if (release_ < 0) return;
    close(release_);
    release_ = -1;
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int answer_ = -1;
};

// A second process with the same lock file is kept out while the first lives, and gets in once
// the first has ended; another file name is never kept out.
TEST_F(InstanceLockTest, SecondProcessIsKeptOutUntilTheFirstEnds) {
  const std::string lock = folder_ + "/plivex.lock";
  LockHolder holder(lock);
  ASSERT_EQ(holder.answer(), 0) << "the first process found the lock taken";
  EXPECT_EQ(AnswerInChild(lock), 1);
  EXPECT_EQ(AnswerInChild(folder_ + "/plivex-copy.lock"), 0);
  holder.Release();
  EXPECT_EQ(AnswerInChild(lock), 0);
}

// One user's running copy keeps out none of another user's, with no runtime folder for either.
TEST_F(InstanceLockTest, AnotherUsersInstanceKeepsNobodyOut) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(chmod(folder_.c_str(), 01777), 0);
  const std::string mine = InstanceLockPath("plivex", folder_);
  ASSERT_FALSE(mine.empty());
  LockHolder holder(mine);
  ASSERT_EQ(holder.answer(), 0);
  EXPECT_EQ(AnswerInChild(mine), 1) << "the same user is kept out";
  const pid_t other = fork();
  if (other == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(3);
    const std::string theirs = InstanceLockPath("plivex", folder_);
    _exit(theirs.empty() || theirs == mine ? 2 : IsAlreadyRunning(theirs));
  }
  int status = 0;
  waitpid(other, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: kept out by another user; 2: no lock of its own";
}

TEST_F(InstanceLockTest, UnusableLockFolderKeepsNobodyOut) {
  EXPECT_EQ(IsAlreadyRunning(folder_ + "/missing/plivex.lock"), 0);
  EXPECT_EQ(IsAlreadyRunning(folder_ + "/missing/plivex.lock"), 0);
}
