#include <cstdio>

#include "job/exit_status.h"
#include "shell/window_main.h"

// Builds without the window (the sanitizer build) still run headless.
int RunWindow(int, char**) {
  std::fputs("Plivex: this build has no window; run \"plivex x\" without a display\n", stderr);
  return kExitUsage;
}

int ShowAlreadyRunning() {
  return 0;
}
