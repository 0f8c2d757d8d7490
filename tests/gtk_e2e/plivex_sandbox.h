#pragma once
// A temporary folder holding a copy of the built program, its Plivex.ini and the folders a test
// works on, and the running program started from there.
#include <sys/types.h>

#include <string>
#include <vector>

#include "common/sandbox.h"

class PlivexSandbox {
 public:
  PlivexSandbox();
  ~PlivexSandbox();
  PlivexSandbox(const PlivexSandbox&) = delete;
  PlivexSandbox& operator=(const PlivexSandbox&) = delete;

  const std::string& root() const { return box_.Root(); }
  std::string Path(const std::string& relative) const { return box_.Path(relative); }

  // The settings file beside the program, in the five keys' order.
  void WriteSettings(const std::string& source, const std::string& target, int synchronize,
                     int minimize, int autoExit);
  std::string ReadFile(const std::string& relative) const;
  void WriteFile(const std::string& relative, const std::string& contents) const;
  void MakeFolder(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  // Every entry below the folder, as sorted relative paths ("sub/file").
  std::vector<std::string> ListTree(const std::string& relative) const;

  // Starts the copied program with the arguments on the display (empty: no display at all).
  // Its own runtime folder keeps its instance lock apart from other tests.
  // bareEnvironment: with no environment at all, as "env -i" and cron start a program.
  pid_t Start(const std::vector<std::string>& arguments, const std::string& display,
              int bareEnvironment = 0);
  // The programs started from now on are started by this command line with the program's own
  // after it (a mount namespace, say); empty starts them directly.
  void StartThrough(const std::vector<std::string>& prefix) { through_ = prefix; }
  // Waits for the process to end; its exit code, or -1 when it is still running at the deadline.
  int WaitForExit(pid_t pid, double seconds = 20);
  // What the program wrote to stdout and stderr.
  std::string Output() const;

 private:
  Sandbox box_;
  std::vector<pid_t> running_;
  std::vector<std::string> through_;
};
