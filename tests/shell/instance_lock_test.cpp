// The lock of a settings file: one per file, found the same way whatever the environment, and
// refused rather than made where another user could break it.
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

namespace {

// TakeInstanceLock in a child process that holds what it took until Release (or the test's end)
// and reports its outcome and detail.
class LockHolder {
 public:
  LockHolder(const std::string& settings, int holder) {
    int answer[2], release[2];
    if (pipe(answer) != 0) return;
    if (pipe(release) != 0) {
      close(answer[0]);
      close(answer[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      // Only its own pipe ends: an earlier holder's release end kept open here would never close.
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != release[0] && fd != answer[1]) close(fd);
      }
      std::string detail;
      const std::string text =
          std::to_string(TakeInstanceLock(settings, holder, detail)) + " " + detail;
      (void)!write(answer[1], text.data(), text.size());
      close(answer[1]);
      char c;
      (void)!read(release[0], &c, 1);  // holds the lock until the parent has looked
      _exit(0);
    }
    close(release[0]);
    close(answer[1]);
    release_ = release[1];
    char text[512];
    const ssize_t got = read(answer[0], text, sizeof text);
    if (got > 0) {
      const std::string answerText(text, static_cast<size_t>(got));
      outcome_ = answerText[0] - '0';
      detail_ = answerText.substr(2);
    }
    close(answer[0]);
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  int outcome() const { return outcome_; }
  const std::string& detail() const { return detail_; }
  pid_t pid() const { return pid_; }
  void Release() {
    if (release_ < 0) return;
    close(release_);
    release_ = -1;
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int outcome_ = -1;
  std::string detail_;
};

class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override { chmod(folder_.c_str(), 0755); }
  Sandbox box_;
  std::string folder_ = box_.Root();
};

// The lock lives beside the settings file and is the same through a link to its folder; the
// environment plays no part.
TEST_F(InstanceLockTest, OneLockPerSettingsFileWhateverTheEnvironment) {
  ASSERT_EQ(mkdir((folder_ + "/jobs").c_str(), 0700), 0);
  ASSERT_EQ(symlink((folder_ + "/jobs").c_str(), (folder_ + "/link").c_str()), 0);
  const std::string settings = folder_ + "/jobs/srv.ini";
  EXPECT_EQ(InstanceLockPath(settings), folder_ + "/jobs/.srv.ini.lock");
  EXPECT_EQ(InstanceLockPath(folder_ + "/link/srv.ini"), folder_ + "/jobs/.srv.ini.lock");
  EXPECT_EQ(InstanceLockPath(folder_ + "/missing/srv.ini"), "");
  EXPECT_EQ(InstanceLockPath(""), "");

  LockHolder window(settings, kHolderWindow);
  ASSERT_EQ(window.outcome(), kLockTaken) << window.detail();
  // A scheduled run: no runtime folder, no home, the folder reached through the link.
  for (const char* variable : {"XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME"}) unsetenv(variable);
  LockHolder scheduled(folder_ + "/link/srv.ini", kHolderRun);
  EXPECT_EQ(scheduled.outcome(), kLockHeld);
  EXPECT_EQ(scheduled.detail(), "the Plivex window");
  // Another settings file in the same folder is another job.
  LockHolder other(folder_ + "/jobs/home.ini", kHolderRun);
  EXPECT_EQ(other.outcome(), kLockTaken) << other.detail();
  LockHolder third(folder_ + "/jobs/home.ini", kHolderRun);
  EXPECT_EQ(third.outcome(), kLockHeld);
  EXPECT_EQ(third.detail(), "the run with pid " + std::to_string(other.pid()));

  window.Release();
  LockHolder after(settings, kHolderRun);
  EXPECT_EQ(after.outcome(), kLockTaken) << "the lock goes with the process that held it";
}

// Where another user could remove the lock under a running job, or point it elsewhere, the run
// is refused with the reason; it never goes on unlocked.
TEST_F(InstanceLockTest, ALockAnotherUserCouldBreakIsRefused) {
  const std::string jobs = folder_ + "/jobs";
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"a folder others can write", [&] { ASSERT_EQ(chmod(jobs.c_str(), 01777), 0); },
       "other users can change its folder"},
      {"a folder of another user's", [&] { ASSERT_EQ(chown(jobs.c_str(), 65534, 65534), 0); },
       "other users can change its folder"},
      {"a link where the lock goes",
       [&] { ASSERT_EQ(symlink("/etc/passwd", (jobs + "/.srv.ini.lock").c_str()), 0); },
       "cannot make the lock"},
      {"a folder where the lock goes",
       [&] { ASSERT_EQ(mkdir((jobs + "/.srv.ini.lock").c_str(), 0700), 0); },
       "cannot make the lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (geteuid() != 0 && std::string(c.name) == "a folder of another user's") continue;
    fs::remove_all(jobs);
    ASSERT_EQ(mkdir(jobs.c_str(), 0700), 0);
    c.make();
    std::string detail;
    EXPECT_EQ(TakeInstanceLock(jobs + "/srv.ini", kHolderRun, detail), kLockUnsafe);
    EXPECT_NE(detail.find(c.reason), std::string::npos) << detail;
  }
  std::string detail;
  EXPECT_EQ(TakeInstanceLock("", kHolderRun, detail), kLockUnsafe) << "no settings file at all";
}

}  // namespace
