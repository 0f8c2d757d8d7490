#pragma once
// The desktop window's entry on Linux, used when a display is there.

// Returns the process exit code.
int RunWindow(int argc, char** argv);
