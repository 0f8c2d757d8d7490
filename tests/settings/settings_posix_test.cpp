#include <gtest/gtest.h>
#include <sys/stat.h>

#include "job/app_state.h"
#include "job/fake_view.h"
#include "job/temp_folder.h"
#include "settings/settings.h"

namespace {

TEST(SettingsPosixTest, SavingKeepsThePermissionsOfTheFileItReplaces) {
  TempFolder temp;
  FakeView view;
  appState.view = &view;
  appState.settingsPath = temp.Join("Plivex.ini");
  WriteFileText(appState.settingsPath, "[Profile]\nAuto Exit=1\n");
  ASSERT_EQ(chmod(appState.settingsPath.c_str(), 0600), 0);
  view.texts[CONTROL_SOURCE_LABEL] = "/private/";
  SaveSettings();
  struct stat saved;
  ASSERT_EQ(stat(appState.settingsPath.c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadSetting("Profile", "Source Folder"), "/private/");
  appState.view = nullptr;
}

}  // namespace
