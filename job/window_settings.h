#pragma once
// Moving the settings between the file at appState.settingsPath, appState and the window.

// Reads the file into appState and into the window's check boxes and labels. The check boxes are
// set before it returns, so a job started right after it reads the loaded states.
void LoadSettings();

// Rewrites the file from the check boxes and labels; whatever else the file held is gone.
void SaveSettings();
