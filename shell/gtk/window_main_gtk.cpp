#include <cstdio>

#include "shell/window_main.h"

int RunWindow(int, char**) {
  std::fputs("Plivex: needs a display\n", stderr);
  return 1;
}
