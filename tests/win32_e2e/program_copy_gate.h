#pragma once
// Holds the copies of a plivex.exe at a known point, from outside: a program started with the
// gate (PlivexProcess::Start) has a test DLL loaded before its first step, which makes each read
// of a copy wait while the gate file exists. A test closes the gate, starts a job, waits until a
// copy is caught, acts while the job surely works, and opens the gate.
#include <windows.h>

#include <string>

class ProgramCopyGate {
 public:
  // The gate file is "copy-gate" in the folder (a path ending in a separator).
  explicit ProgramCopyGate(const std::string& folder);
  // Opens the gate, so a program still held is let go.
  ~ProgramCopyGate();
  ProgramCopyGate(const ProgramCopyGate&) = delete;
  ProgramCopyGate& operator=(const ProgramCopyGate&) = delete;

  // Reads from now on wait at the gate.
  void Close();
  // 1 once a read waits at the closed gate; 0 after a deadline that only bounds a broken run.
  int WaitForCopy() const;
  // Lets every waiting and later read through.
  void Open();

  // For PlivexProcess::Start: the environment variable the DLL reads, its value, and the loading
  // of the DLL into the suspended program; 1 when it loaded and took the program's reads.
  static const char kVariable[];
  const std::string& Path() const { return path_; }
  static int LoadInto(HANDLE process);

 private:
  std::string path_, entered_;
};
