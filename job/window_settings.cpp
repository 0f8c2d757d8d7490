#include "job/window_settings.h"

#include "job/app_state.h"
#include "job/view.h"
#include "settings/settings.h"

void LoadSettings(AppState& state) {
  const SettingsValues values = ReadSettingsFile(state.settingsPath);
  state.synchronizeTarget = values.synchronizeTarget;
  state.minimizeOnUse = values.minimizeOnUse;
  state.autoExit = values.autoExit;
  state.sourceFolder = values.sourceFolder;
  state.targetFolder = values.targetFolder;
  // Set before returning: an automatic run starts its job next and reads these boxes.
  View* view = state.view;
  view->SetCheck(CONTROL_SYNC_BOX, state.synchronizeTarget);
  view->SetCheck(CONTROL_MINIMIZE_BOX, state.minimizeOnUse);
  view->SetCheck(CONTROL_AUTO_EXIT_BOX, state.autoExit);
  view->SetText(CONTROL_SOURCE_LABEL, state.sourceFolder);
  view->SetText(CONTROL_TARGET_LABEL, state.targetFolder);
}

void SaveSettings(AppState& state) {
  View* view = state.view;
  state.synchronizeTarget = view->GetCheck(CONTROL_SYNC_BOX);
  state.minimizeOnUse = view->GetCheck(CONTROL_MINIMIZE_BOX);
  state.autoExit = view->GetCheck(CONTROL_AUTO_EXIT_BOX);
  SettingsValues values;
  values.synchronizeTarget = state.synchronizeTarget;
  values.minimizeOnUse = state.minimizeOnUse;
  values.autoExit = state.autoExit;
  // The folders saved are those the labels show, not the session's: the labels are what the user
  // last chose.
  values.sourceFolder = view->GetText(CONTROL_SOURCE_LABEL);
  values.targetFolder = view->GetText(CONTROL_TARGET_LABEL);
  WriteSettingsFile(state.settingsPath, values);
}
