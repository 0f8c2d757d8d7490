// The Linux program "plivex": the headless run, and the door to the window program when there is
// a display. It links no desktop library, so a server runs it without one.
#include <cstdio>

#include "job/exit_status.h"
#include "shell/command_line.h"
#include "shell/headless.h"
#include "shell/run_files_posix.h"
#include "shell/usage_posix.h"
#include "shell/window_program_posix.h"

int main(int argc, char** argv) {
  const StartCommand command = ReadCommandLine(argc, argv);
  // Asked of the command line alone: answered without the lock, a display or the settings.
  if (command.option != OPTION_NONE) return AnswerStartOption(command);
  // A preview shows no window: its lines are the answer.
  if (HasDisplay() && !command.dryRun) {
    const std::string window = FindWindowProgram();
    if (!window.empty()) StartWindowProgram(window, argv);
  }
  if (!IsAutomaticArgument(command.word)) {
    if (HasDisplay()) {
      std::fputs(
          "Plivex: the window is in the package plivex-gtk: install it, or run \"plivex x\" to "
          "back up without it\n",
          stderr);
    } else {
      std::fputs("Plivex: needs a display (run \"plivex x\" to back up without one)\n", stderr);
    }
    return kExitUsage;
  }
  return RunHeadless(command, ChosenSettingsPath(command.settingsFile, 1));
}
