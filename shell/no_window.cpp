#include <cstdio>

#include "shell/window_main.h"

// Builds without the window (the sanitizer build) still run headless.
int RunWindow(int, char**) {
  std::fputs("Plivex: this build has no window; run \"plivex x\" without a display\n", stderr);
  return 1;
}

int ShowAlreadyRunning() {
  return 0;
}
