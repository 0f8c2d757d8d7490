#pragma once
// Drives a real plivex.exe from outside, as a user would: a fresh folder with its own copy of the
// program and settings file, the window found by class, controls read and pressed through
// window messages, message boxes read and answered.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/sandbox.h"
#include "program_copy_gate.h"

void WriteTextFile(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
int FileExists(const std::string& path);
int FolderExists(const std::string& path);
void MakeFolders(const std::string& path);
// Size in bytes, -1 when the file is missing.
long long FileSize(const std::string& path);

// Polls the condition until it holds or the deadline passes; 1 when it held.
int WaitUntil(const std::function<bool()>& condition, DWORD deadlineMs = 15000);

// Settings file text with the five keys of section "Profile".
std::string SettingsText(int synchronize, int minimize, int autoExit, const std::string& source,
                         const std::string& target);

// A file of the build, named by its host path, as a path this Windows program can open.
std::string BuildFilePath(const char* hostPath);
// The built plivex.exe.
std::string PlivexExePath();

class PlivexProcess {
 public:
  // Copies plivex.exe into the folder as "plivex-<suite>-<test><suffix>.exe". The single-instance
  // name is the file name, so tests that run at the same time must not share one.
  static std::string InstallExe(const std::string& folder, const std::string& suffix = "");

  PlivexProcess() = default;
  ~PlivexProcess();
  PlivexProcess(const PlivexProcess&) = delete;
  PlivexProcess& operator=(const PlivexProcess&) = delete;

  // Starts the program with the text after its quoted path as arguments; 1 when it started. With
  // a gate, the program's copies wait at it whenever it is closed.
  int Start(const std::string& exePath, const std::string& arguments = "",
            const ProgramCopyGate* gate = nullptr);
  DWORD Id() const { return process_.dwProcessId; }

  // The main window (class "Plivex") of this process, or null; it may still be hidden.
  HWND MainWindow() const;
  // Waits until the main window exists and is visible.
  HWND WaitForVisibleWindow();
  // The first visible message box (dialog "#32770" captioned "Plivex") of this process, or null.
  HWND MessageBoxWindow() const;
  HWND WaitForMessageBox();
  // The first visible dialog of this process, whatever its caption, or null.
  HWND DialogWindow() const;

  // Waits for the end of the process; 1 when it ended within the deadline, with its exit code.
  int WaitForExit(DWORD& exitCode, DWORD deadlineMs = 15000);
  int Running() const;

 private:
  PROCESS_INFORMATION process_ = {};
};

// The text of a message box (its static control 0xFFFF).
std::string MessageText(HWND box);
// Presses the box's button with that id (IDOK, IDYES, IDNO) and waits until the box is gone.
int AnswerMessageBox(HWND box, int buttonId);

// Returns once the window's thread has handled everything sent to it before: a sent message is
// answered only when the thread gets back to a message loop.
int Settle(HWND window);

// After a Yes to the question on closing during a job: returns once the program has asked its job
// to stop. It hides the window, asks the stop, then answers sent messages while it waits for the
// job, so a test holding the job's copy opens the gate only after this.
int WaitForStopRequest(HWND mainWindow);

std::string WindowText(HWND window);
std::string ClassName(HWND window);
// The window's rectangle in the client coordinates of another window.
RECT RectIn(HWND window, HWND reference);
// Hands the window a command without waiting for it. It goes as a sent message, so a later
// Settle returns only after the command has been handled or has opened a message box.
void SendCommand(HWND mainWindow, int id);

// The darkest colour on screen inside the window's rectangle: for a label, its text colour.
// Tests running at the same time put their windows and boxes in the screen's centre; a test
// that reads pixels first moves its window to a corner of its own with MoveToCorner.
COLORREF DarkestPixel(HWND window);
void MoveToCorner(HWND window, int corner);

// The value of a key in section "Profile" of a settings file, read as the platform reads it.
std::string ProfileValue(const std::string& settingsPath, const char* key);

// Sum of the sizes of the files in a folder tree, and their number.
long long TreeBytes(const std::string& folder, int* fileCount = nullptr);

// Real input, as a user types it: the keys go to whichever window is active, so a test that
// types first makes its window active with Activate and runs alone (RUN_SERIAL), since a window
// that another test opens would take the keys. A key with alt is pressed with Alt held down.
struct Keystroke {
  WORD virtualKey;
  int alt;
};
// All keys in one go, typed ahead of the program's handling of any of them.
void TypeKeys(const std::vector<Keystroke>& keys);
// Makes the window the active one and waits until it is; 1 when it became so.
int Activate(HWND window);

// A plain window of the test's own, made active, so a program under test is not the active one.
// Destroyed with the object.
class OwnActiveWindow {
 public:
  OwnActiveWindow();
  ~OwnActiveWindow();
  OwnActiveWindow(const OwnActiveWindow&) = delete;
  OwnActiveWindow& operator=(const OwnActiveWindow&) = delete;
  HWND Handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Sets an environment variable of the test process, which the programs it starts inherit, and
// puts back the previous value with the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_, previous_;
  int hadValue_ = 0;
};

// The tree view of a folder browser, or null; and the text of its selected item, read from the
// browser's process.
HWND FindTreeView(HWND browser);
std::wstring SelectedTreeItemText(HWND tree);

// The first process with that file name (e.g. "explorer.exe") that the parent started; 0 if none.
DWORD FindChildProcess(DWORD parentId, const char* fileName);
// A process's full program path and its command line as it was started; empty when unreadable.
std::string ProcessImagePath(DWORD processId);
std::string ProcessCommandLine(DWORD processId);
// Ends a process that a test made the program start, and waits for its end.
void EndProcess(DWORD processId);

// The seven controls that a job disables, by id.
extern const int kJobControlIds[7];
