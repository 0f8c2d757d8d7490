/*
 * Checks for a display, looks for an executable window program, then replaces this process by it
 * with the same arguments.
 */
#include "shell/window_program_posix.h"

#include <unistd.h>

#include <cstdlib>

#include "shell/exe_path.h"

int HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

std::string FindWindowProgram() {
  const std::string folder = GetExeFolder();
  // The copy beside this program wins over the one under ../libexec.
  for (const std::string& path : {folder + "plivex-gtk", folder + "../libexec/plivex/plivex-gtk"}) {
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::string();
}

void StartWindowProgram(const std::string& program, char** argv) {
  argv[0] = const_cast<char*>(program.c_str());
  execv(program.c_str(), argv);
}
