#include <cstdlib>

#include "shell/headless.h"
#include "shell/window_main.h"

static int HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

int main(int argc, char** argv) {
  if (!HasDisplay()) return RunHeadless(argc, argv);
  return RunWindow(argc, argv);
}
