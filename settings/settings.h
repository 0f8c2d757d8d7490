#pragma once
// The settings file "Plivex.ini": section "Profile" with the two folders and the three options.
// This is the file format alone; job/ moves the values between the file and the window.
#include <string>

// The five values the file keeps, as read: the options may hold any whole number.
struct SettingsValues {
  int synchronizeTarget = 0;
  int minimizeOnUse = 0;
  int autoExit = 0;
  std::string sourceFolder;
  std::string targetFolder;
};

// The value of the key in the file at path, read whole (a folder cut short
// would be another folder); empty when the file, section or key is absent.
std::string ReadSetting(const std::string& path, const std::string& section,
                        const std::string& key);

// Sets the key's value in the file at path, creating the file and section when absent. 1 on
// success; 0 also for a text with a line break, which cannot be stored.
int WriteSetting(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value);

// The five values of the file at path; all 0 and empty when there is no such file.
SettingsValues ReadSettingsFile(const std::string& path);

// Sets the five keys of section "Profile" in the file at path, adding those missing (the section
// too); every other line, comment, section and key stays byte for byte, as the platform's
// profile functions keep them. Folder texts are trimmed of blanks; one with a line break is saved
// empty.
void WriteSettingsFile(const std::string& path, const SettingsValues& values);

// A number as the file stores it: "% .15G" without the blanks.
std::string NumberText(double value);

// A value as a number: strtod's rules, truncated toward zero, low 32 bits beyond that range.
int NumberFromText(const std::string& text);
