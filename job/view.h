#pragma once
// The seam between job control and the window. Checks, settings and the job runner read and
// change the window only through this interface. An implementation carries calls made on the
// worker thread over to the thread that owns the window and waits for them there.
#include <cstdint>
#include <string>

#include "engine/failures.h"

enum Control {
  CONTROL_SOURCE_LABEL,
  CONTROL_TARGET_LABEL,
  CONTROL_SYNC_BOX,
  CONTROL_MINIMIZE_BOX,
  CONTROL_AUTO_EXIT_BOX,
  CONTROL_SOURCE_BUTTON,
  CONTROL_TARGET_BUTTON,
  CONTROL_HELP_BUTTON,
  CONTROL_RUN_BUTTON,
};

enum ShowMode {
  SHOW_NORMAL,  // visible in its current size and position; a minimised window stays so
  SHOW_MINIMIZED,
  SHOW_HIDDEN,
};

class View {
 public:
  virtual ~View() = default;

  // Check box state: 0 or 1 when read; any integer may be set (a box shows non-zero as checked).
  virtual int GetCheck(Control box) = 0;
  virtual void SetCheck(Control box, int state) = 0;

  // A folder label's text.
  virtual std::string GetText(Control label) = 0;
  virtual void SetText(Control label, const std::string& text) = 0;

  virtual void Enable(Control control, int enabled) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void Show(ShowMode mode) = 0;

  // Draws attention to the window when a job ends, until the user comes back to it.
  virtual void Flash() = 0;
  // Repaints the whole window, so the labels pick up the current label colour.
  virtual void Repaint() = 0;
  // The platform's colour for disabled text, as 0x00BBGGRR.
  virtual uint32_t GrayTextColor() = 0;

  // A modal message with caption "Plivex", the information icon and an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The same message about a subject (the folder it concerns): a window shows the text as it is;
  // a line on stderr adds the subject, which a scheduler's mail must name.
  virtual void ShowMessageAbout(const std::string& text, const std::string& subject) {
    (void)subject;
    ShowMessage(text);
  }
  // Tells, after an interactive job has restored the idle state, what it could not do: a window
  // shows FailureMessage as a message; without one, the summary goes to stderr.
  virtual void ShowFailures(const FailureReport& report) = 0;
  // A modal Yes/No question, No being the default; 1 when the answer is Yes.
  virtual int AskYesNo(const std::string& text) = 0;

  // Handles, without blocking, the requests that the worker is waiting on. Called by the main
  // thread while it waits for the worker to end, so the worker cannot stall the close.
  virtual void PumpRequests() = 0;
  // Destroys the window; its owner's event loop then ends.
  virtual void Destroy() = 0;
  // Ends the process at once with the exit status (job/exit_status.h): kExitNotRun for a refused
  // automatic run, kExitDone or kExitFailed for an Auto Exit after a job.
  virtual void EndProcess(int status) = 0;
};
