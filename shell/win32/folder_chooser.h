#pragma once
// Picking the source (panel 0) or target (panel 1) folder in the system's folder browser.
#include <windows.h>

#include <string>

void ChooseFolder(int panel);

// The chosen folder's path; empty when the user cancelled or the item has no file-system path.
std::string BrowseForFolder(const std::string& title, UINT flags, const std::string& initialFolder);

// The browser's event procedure: preselects the folder passed as data (UTF-16) once it is ready.
int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM parameter, LPARAM data);
