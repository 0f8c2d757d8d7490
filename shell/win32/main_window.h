#pragma once
// Start-up, the main window and its window procedure.
#include <windows.h>

// The program's own entry: returns the process exit code (always 0).
int AppMain(HINSTANCE instance);

// One-time set-up of the common controls and the class record; later calls do nothing.
void InitializeGui();

// Registers the class unless the module already has a class of that name.
void RegisterMainClass(const char* className, WNDPROC windowProc);

// Builds the hidden window and its controls, loads the settings, centres the window, then starts
// the job (argument "x") or shows the window. Does not return for a second instance.
void CreateMainWindow();

// Moves the window to the centre of the primary display's work area; the size stays.
void CenterOnWorkArea(HWND window);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
