#pragma once
// The window is a program of its own (plivex-gtk), so the headless program needs no desktop
// libraries: "plivex" hands over to it when there is a display and it is installed.
#include <string>

// 1 when DISPLAY or WAYLAND_DISPLAY names a display.
int HasDisplay();

// The window program: "plivex-gtk" beside this program, in a build folder as in an installed
// tree. Empty when it is not there (the package plivex-gtk is not installed).
std::string FindWindowProgram();

// Replaces this process by the window program with the same arguments; returns only when that
// failed.
void StartWindowProgram(const std::string& program, char** argv);
