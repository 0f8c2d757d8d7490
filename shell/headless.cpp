#include "shell/headless.h"

#include <signal.h>

#include <cstdio>

#include "engine/stop.h"
#include "job/app_state.h"
#include "job/exit_status.h"
#include "job/job_runner.h"
#include "job/messages.h"
#include "job/window_settings.h"
#include "shell/command_line.h"
#include "shell/exe_path.h"
#include "shell/headless_view.h"
#include "shell/progress_line_posix.h"
#include "shell/settings_trust_posix.h"

static volatile sig_atomic_t stopSignal = 0;

// Only what is safe in a handler: a flag and the lock-free stop request.
static void OnStopSignal(int) {
  stopSignal = 1;
  RequestStop(appState.stop);
}

static void InstallStopHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Each failure as a line, and the counts for the progress line on a terminal.
class TerminalJobListener : public HeadlessJobListener {
 public:
  void OnProgress(const JobCounts& counts, const std::string& folder) override {
    UpdateProgressLine(counts, folder);
  }
};

int RunHeadless(int argc, char** argv) {
  if (!IsAutomaticArgument(CommandWord(argc, argv))) {
    std::fputs("Plivex: needs a display (run \"plivex x\" to back up without one)\n", stderr);
    return kExitUsage;
  }
  static HeadlessView view;
  appState.view = &view;
  // Judged before anything is created on the way to it.
  const std::string settingsPath = FindSettingsPathForExe();
  if (!SettingsFileTrusted(settingsPath)) {
    view.ShowMessageAbout(kSettingsNotTrustedMessage, settingsPath);
    return kExitNotRun;
  }
  appState.settingsPath = SettingsPathForExe();
  appState.runLogPath = RunLogPath();
  view.SetVerbose(HasVerboseOption(argc, argv));
  LoadSettings();
  appState.automaticRun = 1;
  InstallStopHandlers();
  static TerminalJobListener listener;
  appState.jobListener = &listener;
  StartProgressLine();
  // A refused configuration ends the process in here, after its messages.
  StartJob();
  // StartJob clears the stop flag for its worker; a signal that came before must still count.
  if (stopSignal) RequestStop(appState.stop);
  WaitForWorker();
  StopProgressLine();
  // A signal is the close of the window: stop, save, end. A job that simply ended changed no
  // setting, so the file is left alone (a scheduled run must not rewrite it).
  if (stopSignal) {
    ShutDown();
    return kExitDone;
  }
  if (appState.lastResult.failures.count != 0) return kExitFailed;
  view.TellDone();
  return kExitDone;
}
