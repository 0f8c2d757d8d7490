#include "job/window_settings.h"

#include "job/app_state.h"
#include "job/view.h"
#include "settings/settings.h"

void LoadSettings() {
  const SettingsValues values = ReadSettingsFile(appState.settingsPath);
  appState.synchronizeTarget = values.synchronizeTarget;
  appState.minimizeOnUse = values.minimizeOnUse;
  appState.autoExit = values.autoExit;
  appState.sourceFolder = values.sourceFolder;
  appState.targetFolder = values.targetFolder;
  // Set before returning: an automatic run starts its job next and reads these boxes.
  View* view = appState.view;
  view->SetCheck(CONTROL_SYNC_BOX, appState.synchronizeTarget);
  view->SetCheck(CONTROL_MINIMIZE_BOX, appState.minimizeOnUse);
  view->SetCheck(CONTROL_AUTO_EXIT_BOX, appState.autoExit);
  view->SetText(CONTROL_SOURCE_LABEL, appState.sourceFolder);
  view->SetText(CONTROL_TARGET_LABEL, appState.targetFolder);
}

void SaveSettings() {
  View* view = appState.view;
  appState.synchronizeTarget = view->GetCheck(CONTROL_SYNC_BOX);
  appState.minimizeOnUse = view->GetCheck(CONTROL_MINIMIZE_BOX);
  appState.autoExit = view->GetCheck(CONTROL_AUTO_EXIT_BOX);
  SettingsValues values;
  values.synchronizeTarget = appState.synchronizeTarget;
  values.minimizeOnUse = appState.minimizeOnUse;
  values.autoExit = appState.autoExit;
  // The folders saved are those the labels show, not appState's: the labels are what the user
  // last chose.
  values.sourceFolder = view->GetText(CONTROL_SOURCE_LABEL);
  values.targetFolder = view->GetText(CONTROL_TARGET_LABEL);
  WriteSettingsFile(appState.settingsPath, values);
}
