#pragma once
// The desktop window's entry on Linux, used when a display is there.

// Returns the process exit code.
int RunWindow(int argc, char** argv);

// Tells the user in a window that another instance runs; 0 when no window could be shown.
int ShowAlreadyRunning();
