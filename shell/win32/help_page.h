#pragma once
// The help page stored in the executable, shown in the HTML engine's modal dialog.
#include <string>

// Returns when the user has closed the dialog; shows nothing when the HTML engine is missing.
void ShowHelpPage(const std::string& url, int width, int height);
