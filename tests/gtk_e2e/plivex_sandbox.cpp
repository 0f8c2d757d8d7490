/*
 * Builds each test's sandbox. Copies of both programs and the help module go into a temporary
 * Sandbox, next to run, home and bin folders and an xdg-open that records its arguments. Start
 * forks the program with an environment pointing at those folders and records its pid in running_.
 * WaitForExit reaps a pid and removes it from running_, and the destructor kills and reaps any pid
 * still listed. The file helpers resolve every relative path through Path under the sandbox root.
 */
#include "gtk_e2e/plivex_sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

PlivexSandbox::PlivexSandbox() {
  // The two programs side by side, as in the build folder: plivex hands over to its window.
  fs::copy_file(PLIVEX_EXE, Path("plivex"));
  // owner_all gives the owner read, write and execute, so the copy can be run.
  fs::permissions(Path("plivex"), fs::perms::owner_all);
  fs::copy_file(PLIVEX_GTK_EXE, Path("plivex-gtk"));
  fs::permissions(Path("plivex-gtk"), fs::perms::owner_all);
  fs::copy_file(PLIVEX_HELP_MODULE, Path("plivex-help.so"));
  MakeFolder("run");
  // Owner-only, as a runtime folder is expected to be; Start points XDG_RUNTIME_DIR here.
  fs::permissions(Path("run"), fs::perms::owner_all);
  MakeFolder("home");
  MakeFolder("bin");
  // The desktop's opener stands in as a script that records its arguments, one per line.
  WriteFile("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" +
                                Path("opened.txt") + "\"\n");
  fs::permissions(Path("bin/xdg-open"), fs::perms::owner_all);
}

PlivexSandbox::~PlivexSandbox() {
  for (pid_t pid : running_) {
    // Reaping after the kill keeps no zombie behind.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

void PlivexSandbox::WriteSettings(const std::string& source, const std::string& target,
                                  int synchronize, int minimize, int autoExit) {
  std::ostringstream text;
  // For example ("/a/", "/b/", 1, 0, 0) gives "[Profile]", then Synchronize Target=1, Minimize On
  // Use=0, Auto Exit=0, Source Folder=/a/, Target Folder=/b/, each on its own line.
  text << "[Profile]\nSynchronize Target=" << synchronize << "\nMinimize On Use=" << minimize
       << "\nAuto Exit=" << autoExit << "\nSource Folder=" << source << "\nTarget Folder=" << target
       << "\n";
  WriteFile("Plivex.ini", text.str());
}

std::string PlivexSandbox::ReadFile(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void PlivexSandbox::WriteFile(const std::string& relative, const std::string& contents) const {
  std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
  out << contents;
}

void PlivexSandbox::MakeFolder(const std::string& relative) const {
  fs::create_directories(Path(relative));
}

bool PlivexSandbox::Exists(const std::string& relative) const {
  std::error_code error;
  // symlink_status counts a dangling link as existing; the error_code keeps a missing path from
  // throwing.
  return fs::exists(fs::symlink_status(Path(relative), error));
}

std::vector<std::string> PlivexSandbox::ListTree(const std::string& relative) const {
  std::vector<std::string> entries;
  const fs::path base = Path(relative);
  std::error_code error;
  // With the error_code, a missing folder yields an empty list, and the walk stops at the first
  // error instead of throwing.
  for (auto it = fs::recursive_directory_iterator(base, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    entries.push_back(fs::relative(it->path(), base).string());
  }
  // Sorted so the result compares equal to fixed vectors whatever order the file system lists
  // entries in.
  std::sort(entries.begin(), entries.end());
  return entries;
}

pid_t PlivexSandbox::Start(const std::vector<std::string>& arguments, const std::string& display,
                           int bareEnvironment) {
  const std::string output = Path("output.txt");
  const pid_t pid = fork();
  if (pid == 0) {
    // A test that dies must not leave its program running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (display.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", display.c_str(), 1);
    }
    // Forces the X11 backend so the window appears on the display the tests read.
    unsetenv("WAYLAND_DISPLAY");
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
    setenv("HOME", Path("home").c_str(), 1);
    setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
    // bin comes first, so the recording xdg-open is found before any system one.
    const std::string path = Path("bin") + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin");
    setenv("PATH", path.c_str(), 1);
    // Appended, so the output of successive starts in one test accumulates in output.txt.
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    // Exit code 126 marks a failed chdir, apart from 127 for a failed exec.
    if (chdir(root().c_str()) != 0) _exit(126);
    // argv is the through_ prefix, then the program's path, then the arguments; with an empty
    // prefix argv[0] is the program itself.
    std::vector<std::string> all = through_;
    all.push_back(Path("plivex"));
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (bareEnvironment) {
      char* none[] = {nullptr};
      execve(argv[0], argv.data(), none);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  running_.push_back(pid);
  return pid;
}

int PlivexSandbox::WaitForExit(pid_t pid, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // A signal becomes 128 plus its number, so SIGKILL (9) gives 137.
      return 128 + WTERMSIG(status);
    }
    // On timeout the pid stays in running_, so the destructor still kills it.
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string PlivexSandbox::Output() const {
  return ReadFile("output.txt");
}
