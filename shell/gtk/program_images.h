#pragma once
// The help page and the images carried inside the program, as bytes for the window's use.
#include <cstddef>

struct ProgramBytes {
  const void* data;
  size_t size;
};

ProgramBytes HelpPageBytes();
ProgramBytes LogoPngBytes();
// size 16, 32, 48 or 96; empty for any other.
ProgramBytes IconPngBytes(int size);
