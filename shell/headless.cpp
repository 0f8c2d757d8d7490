#include <cstdio>

#include "shell/headless.h"

int RunHeadless(int, char**) {
  std::fputs("Plivex: needs a display\n", stderr);
  return 1;
}
