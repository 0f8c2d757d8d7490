#pragma once
// Moving the settings between the file at the session's settingsPath, the session and the window.

struct AppState;

// Reads the file into the session and into the window's check boxes and labels. The check boxes are
// set before it returns, so a job started right after it reads the loaded states.
void LoadSettings(AppState& state);

// Saves the check boxes and labels into the file's five keys; every other line of it stays.
void SaveSettings(AppState& state);
