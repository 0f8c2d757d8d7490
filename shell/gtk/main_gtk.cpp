// The window program "plivex-gtk": "plivex" hands over to it when there is a display. It takes
// the same options; without a display it still runs "x" headless.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "job/app_state.h"
#include "job/exit_status.h"
#include "job/messages.h"
#include "shell/command_line.h"
#include "shell/gtk/main_window_gtk.h"
#include "shell/headless.h"
#include "shell/instance_lock_posix.h"
#include "shell/run_files_posix.h"
#include "shell/settings_trust_posix.h"
#include "shell/usage_posix.h"

AppState appState;

// A run refused before any window: said in a message box, and in the record.
static int RefuseInWindow(const std::string& settingsPath, const std::string& text,
                          const std::string& subject) {
  RunMessageDialog(nullptr, subject.empty() ? text : text + "\r\n\r\n(" + subject + ")", 0);
  appState.record.SetPath(RunLogPathFor(settingsPath));
  appState.record.Refused("", "", {{text, subject}});
  return kExitNotRun;
}

int main(int argc, char** argv) {
  const StartCommand command = ReadCommandLine(argc, argv);
  if (command.option != OPTION_NONE) return AnswerStartOption(command);
  const int automaticRun = IsAutomaticArgument(command.word);
  // A preview shows no window: its lines are the answer.
  if (automaticRun && command.dryRun) {
    return RunHeadless(command, ChosenSettingsPath(command.settingsFile, 1));
  }
  if (!gtk_init_check(&argc, &argv)) {
    // A display that cannot be opened: the automatic run still works without a window.
    if (automaticRun) return RunHeadless(command, ChosenSettingsPath(command.settingsFile, 1));
    std::fputs("Plivex: cannot open the display (run \"plivex x\" to back up without one)\n",
               stderr);
    return kExitUsage;
  }
  // Judged before anything is created on the way to it.
  const std::string found = ChosenSettingsPath(command.settingsFile, 0);
  if (!SettingsFileTrusted(found)) return RefuseInWindow(found, kSettingsNotTrustedMessage, found);
  const std::string settingsPath = ChosenSettingsPath(command.settingsFile, 1);
  // Before any window of its own, so a second window and a scheduled run exclude each other.
  std::string detail;
  const int lock = TakeInstanceLock(settingsPath, kHolderWindow, detail);
  if (lock == kLockHeld) return RefuseInWindow(settingsPath, kAlreadyRunningMessage, detail);
  if (lock != kLockTaken) return RefuseInWindow(settingsPath, detail, "");
  CreateMainWindow(automaticRun, settingsPath, command.confirmDeletes);
  WatchForTheEndOfTheSession();
  gtk_main();
  return 0;
}
