// Used only while the program is built without its resources library.
#include "shell/gtk/program_images.h"

ProgramBytes HelpPageBytes() {
  return {nullptr, 0};
}

ProgramBytes LogoPngBytes() {
  return {nullptr, 0};
}

ProgramBytes IconPngBytes(int) {
  return {nullptr, 0};
}
