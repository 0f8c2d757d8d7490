#pragma once
// The built program run without a display, as a scheduled job runs it, in a fresh folder of its
// own: a copy named "backup-tool", its settings file, and empty "source" and "target" folders.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/sandbox.h"

extern char** environ;

namespace fs = std::filesystem;

// A copy of the built program under another file name: the settings file is still Plivex.ini
// beside it.
class HeadlessRun {
 public:
  HeadlessRun() {
    // Open to the other users some tests run the program as, like a folder a user makes.
    chmod(temp.Root().c_str(), 0755);
    fs::copy_file(PLIVEX_EXE, temp.Path("backup-tool"));
    fs::create_directory(temp.Path("source"));
    fs::create_directory(temp.Path("target"));
  }
  ~HeadlessRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stderrPipe_ >= 0) close(stderrPipe_);
    if (stdoutPipe_ >= 0) close(stdoutPipe_);
  }
  std::string Settings(int sync, int autoExit, const std::string& source,
                       const std::string& target) {
    return "[Profile]\nSynchronize Target=" + std::to_string(sync) +
           "\nMinimize On Use=0\nAuto Exit=" + std::to_string(autoExit) +
           "\nSource Folder=" + source + "\nTarget Folder=" + target + "\n";
  }
  std::string SettingsPath() const { return temp.Path("Plivex.ini"); }

  // Later runs go as the user "nobody" (the folder and everything in it become theirs), so a
  // file the test makes unreadable stays unreadable to the program.
  void AsUnprivilegedUser() {
    RunAsNobody();
    for (const auto& entry : fs::recursive_directory_iterator(temp.Path(""))) {
      ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    ASSERT_EQ(chown(temp.Path("").c_str(), 65534, 65534), 0);
  }

  // Later runs go through this command first (the program and its arguments follow it).
  void RunThrough(const std::vector<std::string>& prefix) { runAs_ = prefix; }

  // Later runs go as the user "nobody", the files staying whose they are.
  void RunAsNobody() {
    runAs_ = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }

  // Starts the program without a display, its stdout and stderr into pipes.
  void Start(const std::vector<std::string>& arguments) {
    output.clear();
    errorOutput.clear();
    int pipeEnds[2], outEnds[2];
    if (terminalColumns > 0) {
      // stderr on a terminal of that width, as in an interactive shell.
      struct winsize size = {};
      size.ws_row = 24;
      size.ws_col = static_cast<unsigned short>(terminalColumns);
      ASSERT_EQ(openpty(&pipeEnds[0], &pipeEnds[1], nullptr, nullptr, &size), 0);
    } else {
      ASSERT_EQ(pipe(pipeEnds), 0);
    }
    ASSERT_EQ(pipe(outEnds), 0);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
          text.rfind("XDG_RUNTIME_DIR=", 0) == 0 || text.rfind("XDG_STATE_HOME=", 0) == 0) {
        continue;
      }
      environment.push_back(text);
    }
    // Its own folder for the single-instance lock, so tests running side by side do not meet.
    environment.push_back("XDG_RUNTIME_DIR=" + temp.Path(""));
    // And for the record of the last run.
    environment.push_back("XDG_STATE_HOME=" +
                          (stateFolder.empty() ? temp.Path("state") : stateFolder));
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<std::string> argv = runAs_;
    argv.push_back(temp.Path("backup-tool"));
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers, envPointers;
    for (std::string& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    for (std::string& e : environment) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(pipeEnds[1], 2);
      dup2(outEnds[1], 1);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      close(outEnds[0]);
      close(outEnds[1]);
      execve(argvPointers[0], argvPointers.data(), envPointers.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    close(outEnds[1]);
    stderrPipe_ = pipeEnds[0];
    stdoutPipe_ = outEnds[0];
  }

  // Waits (generously) for the end; the exit code, or -1 when it did not exit normally in time.
  int Wait() {
    if (terminalColumns > 0) {
      // A terminal holds little: keep reading while the program runs.
      ReadErrorOutput(120000, "\x01end");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    ReadAll(stderrPipe_, errorOutput);
    ReadAll(stdoutPipe_, output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Run(const std::vector<std::string>& arguments) {
    Start(arguments);
    return Wait();
  }

  pid_t Pid() const { return pid_; }

  // Later runs wait at the start of each kernel copy (the preloaded gate) until ReleaseCopies.
  void HoldCopies() {
    extraEnvironment = {"LD_PRELOAD=" + std::string(PLIVEX_COPY_GATE),
                        "PLIVEX_TEST_COPY_GATE=" + CopyGate(),
                        "ASAN_OPTIONS=verify_asan_link_order=0"};
    WriteFileText(CopyGate(), "");
    fs::remove(CopyGate() + ".entered");
  }
  // 1 once the running program waits at the gate; 0 after a deadline that only bounds a broken
  // run.
  int WaitAtCopyGate() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(CopyGate() + ".entered") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fs::exists(CopyGate() + ".entered") ? 1 : 0;
  }
  void ReleaseCopies() { fs::remove(CopyGate()); }
  std::string CopyGate() const { return temp.Path("gate"); }

  // Reads what the running program wrote to stderr so far, for up to `milliseconds`, into
  // errorOutput; returns once `until` is found in it.
  void ReadErrorOutput(int milliseconds, const std::string& until) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline &&
           errorOutput.find(until) == std::string::npos) {
      struct pollfd ready = {stderrPipe_, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(stderrPipe_, buffer, sizeof buffer);
      if (got <= 0) return;
      errorOutput.append(buffer, static_cast<size_t>(got));
    }
  }

  Sandbox temp;
  std::string output;
  std::string errorOutput;
  // Above 0: stderr goes to a terminal that many columns wide.
  int terminalColumns = 0;
  // The state folder of later runs (the records), when not the run's own "state".
  std::string stateFolder;
  // More environment for later runs, such as XDG_CONFIG_HOME.
  std::vector<std::string> extraEnvironment;

 private:
  static void ReadAll(int& fd, std::string& text) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(got));
    close(fd);
    fd = -1;
  }

  pid_t pid_ = -1;
  int stderrPipe_ = -1;
  int stdoutPipe_ = -1;
  std::vector<std::string> runAs_;
};
