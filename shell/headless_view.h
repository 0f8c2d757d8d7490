#pragma once
// The window's stand-in when there is no display: the boxes and labels live in memory, messages
// go to stderr, and a question is answered No. Any thread may call it.
#include <mutex>

#include "engine/job.h"
#include "job/view.h"

class HeadlessView : public View {
 public:
  int GetCheck(Control box) override;
  void SetCheck(Control box, int state) override;
  std::string GetText(Control label) override;
  void SetText(Control label, const std::string& text) override;
  void Enable(Control, int) override {}
  void SetTitle(const std::string&) override {}
  void Show(ShowMode) override {}
  void Flash() override {}
  void Repaint() override {}
  uint32_t GrayTextColor() override;
  void ShowMessage(const std::string& text) override;
  void ShowMessageAbout(const std::string& text, const std::string& subject) override;
  void ShowFailures(const FailureReport& report) override;
  int AskYesNo(const std::string& text) override;
  void PumpRequests() override {}
  void Destroy() override {}
  void EndProcess(int status) override;

  // With -v, a job that did everything ends with one line saying what it did (TellDone).
  void SetVerbose(int verbose) { verbose_ = verbose; }
  void TellDone();

 private:
  std::mutex mutex_;
  int checks_[CONTROL_RUN_BUTTON + 1] = {};
  std::string texts_[CONTROL_RUN_BUTTON + 1];
  int verbose_ = 0;
};

// Prints each failure of a job as one stderr line as it is noted.
class HeadlessJobListener : public JobEvents {
 public:
  void OnFailure(const Failure& failure) override;
};

// Every line the headless run writes to stderr goes through here, whole, so that a progress line
// on a terminal can step aside for it: the guard, if set, runs under the same lock first.
void WriteStderrLine(const std::string& line);
void SetStderrLineGuard(void (*guard)());
// Held while a line or the progress line is written.
std::mutex& StderrMutex();

// A message as one stderr line, as a scheduler's mail or journal shows it: "Plivex: ", the text's
// first line, and the subject in brackets. The window's second line is advice for the window
// ("Please configure application first") that a line naming the folder makes needless.
std::string HeadlessMessageText(const std::string& text, const std::string& subject = "");
