#include "shell/headless_view.h"

#include <cstdio>
#include <cstdlib>

#include "job/app_state.h"
#include "job/exit_status.h"
#include "job/failure_text.h"
#include "job/run_record.h"

int HeadlessView::GetCheck(Control box) {
  std::lock_guard<std::mutex> lock(mutex_);
  return checks_[box] != 0 ? 1 : 0;
}

void HeadlessView::SetCheck(Control box, int state) {
  std::lock_guard<std::mutex> lock(mutex_);
  checks_[box] = state;
}

std::string HeadlessView::GetText(Control label) {
  std::lock_guard<std::mutex> lock(mutex_);
  return texts_[label];
}

void HeadlessView::SetText(Control label, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  texts_[label] = text;
}

// The usual grey of disabled text; nothing is drawn, but the job state records a colour.
uint32_t HeadlessView::GrayTextColor() {
  return 0x6D6D6D;
}

std::string HeadlessMessageText(const std::string& text, const std::string& subject) {
  std::string line = "Plivex: " + text.substr(0, text.find_first_of("\r\n"));
  if (!subject.empty()) line += " (" + subject + ")";
  return line + "\n";
}

void HeadlessView::ShowMessage(const std::string& text) {
  ShowMessageAbout(text, "");
}

static void (*stderrLineGuard)() = nullptr;

std::mutex& StderrMutex() {
  static std::mutex mutex;
  return mutex;
}

void SetStderrLineGuard(void (*guard)()) {
  std::lock_guard<std::mutex> lock(StderrMutex());
  stderrLineGuard = guard;
}

void WriteStderrLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(StderrMutex());
  if (stderrLineGuard != nullptr) stderrLineGuard();
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void HeadlessView::ShowMessageAbout(const std::string& text, const std::string& subject) {
  WriteStderrLine(HeadlessMessageText(text, subject));
  std::fflush(stderr);
}

void HeadlessJobListener::OnFailure(const Failure& failure) {
  WriteStderrLine("Plivex: " + FailureLine(failure, appState.sourceFolder, appState.targetFolder) +
                  "\n");
}

// Each item went to stderr as it happened; the end adds the count where there is more than one.
// A lone item is its own summary: a full disk, say, is one line.
void HeadlessView::ShowFailures(const FailureReport& report) {
  if (report.count > 1) ShowMessage(FailureSummary(report));
}

// Nobody is there to answer: the safe answer keeps what runs.
int HeadlessView::AskYesNo(const std::string& text) {
  ShowMessage(text);
  return 0;
}

void HeadlessView::TellDone() {
  if (verbose_) ShowMessage(RunSummary(appState.lastResult.counts));
}

void HeadlessView::EndProcess(int status) {
  const FailureReport& failures = appState.lastResult.failures;
  if (status == kExitFailed && failures.count != 0) ShowFailures(failures);
  if (status == kExitDone) TellDone();
  {
    // A progress line on a terminal is cleared before the process ends under it.
    std::lock_guard<std::mutex> lock(StderrMutex());
    if (stderrLineGuard != nullptr) stderrLineGuard();
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
