#pragma once
// The fixture of the window tests: a private X display, a sandbox with a copy of the program, and
// the steps every test needs (start, find the window, read a message box, close).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "gtk_e2e/plivex_sandbox.h"
#include "gtk_e2e/x_display.h"

// Client points of the layout.
struct ClientBox {
  int x, y, width, height;
};
const ClientBox kSourceLabelText = {10, 12, 154, 16};
const ClientBox kButtonCaptions[] = {
    {180, 11, 50, 16}, {180, 41, 50, 16}, {180, 71, 50, 16}, {180, 101, 50, 16}};
const ClientBox kCheckCaptions[] = {{26, 68, 100, 14}, {26, 88, 100, 14}, {26, 108, 60, 14}};
const int kRunButtonX = 205, kRunButtonY = 109;

class GtkE2eTest : public testing::Test {
 protected:
  void SetUp() override;

  // Folders "src/" and "dst/" in the sandbox with the given options.
  void ConfigureFolders(int synchronize = 0, int minimize = 0, int autoExit = 0);
  std::string Source() const { return box_.Path("src/"); }
  std::string Target() const { return box_.Path("dst/"); }

  // Starts the program and waits for its main window; 0 (after a failure) when none appears.
  Window StartWindow(const std::vector<std::string>& arguments = {});
  // Waits for a message box of the program and returns its text, read from the selection.
  std::string MessageText(Window dialog);
  // Waits for a message box, checks its text and answers it with the keys.
  void Answer(const std::string& text, const std::string& keys);
  // Closes the main window and checks that the program ends with exit code 0.
  void CloseAndExpectExit(Window window);
  // The settings file as key -> value.
  std::map<std::string, std::string> Settings() const;
  // Whether the control texts in the boxes are drawn dark (enabled) or grey (disabled).
  bool AllDark(Window window, const std::vector<ClientBox>& boxes);
  bool AllGrey(Window window, const std::vector<ClientBox>& boxes);
  // Whether the screen shows the pointing-hand cursor (themed or the core font's).
  bool ShowsPointerCursor();
  // Opens the target folder's chooser with its access key and chooses `path` by typing it into the
  // location field; whether the chooser appeared and closed again.
  bool ChooseTargetFolder(Window window, const std::string& path);
  // Whether check box 0, 1 or 2 is drawn checked, once it is drawn so within the deadline.
  bool ShowsChecked(Window window, int box, bool checked);

  XDisplay x_;
  PlivexSandbox box_;
  pid_t pid_ = -1;
};

// The copy is held at its first kernel copy by the preloaded gate, so the working state can be
// seen for as long as the test looks; opening the gate lets the job finish.
class GtkGatedJobTest : public GtkE2eTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A large file full of holes: cheap to make, copied in many steps.
  void MakeLargeFile(const std::string& relative);
  // Whether the job has reached the gate and waits there.
  bool JobIsHeld();
  void OpenGate();
  // Makes the next job's worker wait before its first step, so the moment between an accepted
  // start and the working state lasts as long as the test looks.
  void HoldWorkerStart();
  bool WorkerStartIsHeld();
  void OpenStartGate();
  // The label and the seven controls' captions.
  std::vector<ClientBox> AllTexts();
};
