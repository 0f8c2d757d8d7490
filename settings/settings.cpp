/*
 * Keeps the five values of section "Profile" through the profile functions: options leave as text
 * from NumberText and come back through NumberFromText, while folders pass as text.
 * ReadSettingsFile reads each key separately; WriteSettingsFile hands all five to one
 * WriteProfileValues call and ignores its result. WriteSetting refuses a line break in any of its
 * three texts before anything is written.
 */
#include "settings/settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/paths.h"
#include "settings/ini_text.h"
#include "settings/profile.h"

static const char kSection[] = "Profile";

std::string ReadSetting(const std::string& path, const std::string& section,
                        const std::string& key) {
  return ReadProfileValue(path, section, key);
}

int WriteSetting(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
  if (!IsStorableIniText(section) || !IsStorableIniText(key) || !IsStorableIniText(value)) return 0;
  return WriteProfileValue(path, section, key, value);
}

std::string NumberText(double value) {
  char text[64];
  // The space flag gives a positive number a leading blank, which TrimBlanks drops: 1 prints " 1"
  // and is stored as "1".
  std::snprintf(text, sizeof text, "% .15G", value);
  return TrimBlanks(text);
}

int NumberFromText(const std::string& text) {
  // Text with no leading number, such as the empty value of an absent key, reads as 0; "12abc"
  // reads as 12 and "-1.9" truncates to -1.
  const double value = std::strtod(text.c_str(), nullptr);
  // The 64-bit integer form; what has none (NaN, beyond its range) gives its "indefinite"
  // value, 0x8000000000000000, as the processor's conversion does.
  uint64_t whole = UINT64_C(0x8000000000000000);
  if (!std::isnan(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
    whole = static_cast<uint64_t>(static_cast<int64_t>(value));
  }
  // Keeps the low 32 bits: "5000000000" gives 5000000000 - 4294967296 = 705032704, and NaN gives
  // 0.
  return static_cast<int>(static_cast<uint32_t>(whole));
}

SettingsValues ReadSettingsFile(const std::string& path) {
  SettingsValues values;
  // Without the file nothing is read and every value keeps its default.
  if (!PathExists(path)) return values;
  values.synchronizeTarget = NumberFromText(ReadSetting(path, kSection, "Synchronize Target"));
  values.minimizeOnUse = NumberFromText(ReadSetting(path, kSection, "Minimize On Use"));
  values.autoExit = NumberFromText(ReadSetting(path, kSection, "Auto Exit"));
  values.sourceFolder = ReadSetting(path, kSection, "Source Folder");
  values.targetFolder = ReadSetting(path, kSection, "Target Folder");
  return values;
}

// A folder text with a line break cannot be stored; it is saved empty rather than let its second
// line be read as another key.
static std::string StorableValue(const std::string& text) {
  const std::string trimmed = TrimBlanks(text);
  return IsStorableIniText(trimmed) ? trimmed : std::string();
}

void WriteSettingsFile(const std::string& path, const SettingsValues& values) {
  const ProfileEntries entries = {
      {"Synchronize Target", NumberText(values.synchronizeTarget)},
      {"Minimize On Use", NumberText(values.minimizeOnUse)},
      {"Auto Exit", NumberText(values.autoExit)},
      {"Source Folder", StorableValue(values.sourceFolder)},
      {"Target Folder", StorableValue(values.targetFolder)},
  };
  // Its result is dropped, so a failed write goes unreported.
  WriteProfileValues(path, kSection, entries);
}
