#include "settings/settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/paths.h"
#include "job/app_state.h"
#include "job/view.h"
#include "settings/ini_text.h"
#include "settings/profile.h"

static const char kSection[] = "Profile";

std::string ReadSetting(const std::string& section, const std::string& key) {
  return ReadProfileValue(appState.settingsPath, section, key);
}

int WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
  if (!IsStorableIniText(section) || !IsStorableIniText(key) || !IsStorableIniText(value)) return 0;
  return WriteProfileValue(appState.settingsPath, section, key, value);
}

std::string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "% .15G", value);
  return TrimBlanks(text);
}

int NumberFromText(const std::string& text) {
  const double value = std::strtod(text.c_str(), nullptr);
  // The 64-bit integer form; what has none (NaN, beyond its range) gives its "indefinite"
  // value, 0x8000000000000000, as the processor's conversion does.
  uint64_t whole = UINT64_C(0x8000000000000000);
  if (!std::isnan(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
    whole = static_cast<uint64_t>(static_cast<int64_t>(value));
  }
  return static_cast<int>(static_cast<uint32_t>(whole));
}

void LoadSettings() {
  if (PathExists(appState.settingsPath)) {
    appState.synchronizeTarget = NumberFromText(ReadSetting(kSection, "Synchronize Target"));
    appState.minimizeOnUse = NumberFromText(ReadSetting(kSection, "Minimize On Use"));
    appState.autoExit = NumberFromText(ReadSetting(kSection, "Auto Exit"));
    appState.sourceFolder = ReadSetting(kSection, "Source Folder");
    appState.targetFolder = ReadSetting(kSection, "Target Folder");
  } else {
    appState.synchronizeTarget = 0;
    appState.minimizeOnUse = 0;
    appState.autoExit = 0;
    appState.sourceFolder.clear();
    appState.targetFolder.clear();
  }
  // Set before returning: an automatic run starts its job next and reads these boxes.
  View* view = appState.view;
  view->SetCheck(CONTROL_SYNC_BOX, appState.synchronizeTarget);
  view->SetCheck(CONTROL_MINIMIZE_BOX, appState.minimizeOnUse);
  view->SetCheck(CONTROL_AUTO_EXIT_BOX, appState.autoExit);
  view->SetText(CONTROL_SOURCE_LABEL, appState.sourceFolder);
  view->SetText(CONTROL_TARGET_LABEL, appState.targetFolder);
}

// A folder text with a line break cannot be stored; it is saved empty rather than let its second
// line be read as another key.
static std::string StorableValue(const std::string& text) {
  const std::string trimmed = TrimBlanks(text);
  return IsStorableIniText(trimmed) ? trimmed : std::string();
}

void SaveSettings() {
  View* view = appState.view;
  appState.synchronizeTarget = view->GetCheck(CONTROL_SYNC_BOX);
  appState.minimizeOnUse = view->GetCheck(CONTROL_MINIMIZE_BOX);
  appState.autoExit = view->GetCheck(CONTROL_AUTO_EXIT_BOX);
  const ProfileEntries entries = {
      {"Synchronize Target", NumberText(appState.synchronizeTarget)},
      {"Minimize On Use", NumberText(appState.minimizeOnUse)},
      {"Auto Exit", NumberText(appState.autoExit)},
      {"Source Folder", StorableValue(view->GetText(CONTROL_SOURCE_LABEL))},
      {"Target Folder", StorableValue(view->GetText(CONTROL_TARGET_LABEL))},
  };
  WriteProfileFile(appState.settingsPath, kSection, entries);
}
