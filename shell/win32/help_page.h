#pragma once
// The help page stored in the executable, shown in the HTML engine's modal dialog.
#include <windows.h>

#include <string>

// Returns when the user has closed the dialog; shows nothing when the HTML engine is missing.
void ShowHelpPage(const std::string& url, int width, int height);

// Loads a library of the system by its full path in the system folder, so that no file of that
// name beside the program or in the current folder is taken instead; null when it cannot.
HMODULE LoadSystemLibrary(const std::string& name);
