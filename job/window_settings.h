#pragma once
// Moving the settings between the file at appState.settingsPath, appState and the window.

// Reads the file into appState and into the window's check boxes and labels. The check boxes are
// set before it returns, so a job started right after it reads the loaded states.
void LoadSettings();

// Saves the check boxes and labels into the file's five keys; every other line of it stays.
void SaveSettings();
