#include <cstdio>
#include <cstdlib>

#include "job/exit_status.h"
#include "job/messages.h"
#include "shell/command_line.h"
#include "shell/exe_path.h"
#include "shell/headless.h"
#include "shell/headless_view.h"
#include "shell/instance_lock_posix.h"
#include "shell/usage_posix.h"
#include "shell/window_main.h"

static int HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

int main(int argc, char** argv) {
  // Asked of the command line alone: answered without the lock, a display or the settings.
  const int option = ReadStartOption(argc, argv);
  if (option != OPTION_NONE) return AnswerStartOption(option);
  // Before the display is looked at, so the window and the headless run exclude each other.
  if (IsAlreadyRunning(InstanceLockPath(GetExeFileName()))) {
    if (!HasDisplay() || !ShowAlreadyRunning()) {
      std::fputs(HeadlessMessageText(kAlreadyRunningMessage).c_str(), stderr);
    }
    // The job did not run: a scheduled run must not pass for a backup.
    return kExitNotRun;
  }
  if (!HasDisplay()) return RunHeadless(argc, argv);
  return RunWindow(argc, argv);
}
