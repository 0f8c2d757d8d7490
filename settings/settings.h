#pragma once
// The settings file "Plivex.ini" beside the executable: section "Profile" with the two folders
// and the three options. Read once at start-up; written on close and when Auto Exit ends a job.
#include <string>

// The value of the key, at most 259 characters; empty when the file, section or key is absent.
std::string ReadSetting(const std::string& section, const std::string& key);

// Sets the key's value, creating the file and section when absent. 1 on success.
int WriteSetting(const std::string& section, const std::string& key, const std::string& value);

// Reads the file into appState and into the window's check boxes and labels. The check boxes are
// set before it returns, so a job started right after it reads the loaded states.
void LoadSettings();

// Rewrites the file from the check boxes and labels; whatever else the file held is gone.
void SaveSettings();

// A number as the file stores it: "% .15G" without the blanks.
std::string NumberText(double value);

// A value as a number: strtod's rules, truncated toward zero, low 32 bits beyond that range.
int NumberFromText(const std::string& text);
