/*
 * Checks loading and saving the window's settings through a FakeView that records its calls.
 * Loading fills AppState from the file and then sets each check box and folder label from it.
 * Saving reads the boxes and labels back from the view rather than from AppState.
 */
#include "job/window_settings.h"

#include <gtest/gtest.h>

#include "common/sandbox.h"
#include "engine/paths.h"
#include "job/app_state.h"
#include "job/fake_view.h"
#include "settings/settings.h"

namespace {

class WindowSettingsTest : public ::testing::Test {
 protected:
  // Each test gets its own settings file inside a fresh sandbox, so no test sees another's file.
  void SetUp() override {
    state.view = &view;
    state.settingsPath = temp.Path("Plivex.ini");
  }

  Sandbox temp;
  FakeView view;
  AppState state;
};

// Presetting 5 and "old" shows that a missing file resets every field to its default instead of
// leaving it as it was.
TEST_F(WindowSettingsTest, AbsentFileGivesDefaultsAndSetsTheWindowFromThem) {
  state.synchronizeTarget = 5;
  state.minimizeOnUse = 5;
  state.autoExit = 5;
  state.sourceFolder = "old";
  state.targetFolder = "old";
  LoadSettings(state);
  EXPECT_EQ(state.synchronizeTarget, 0);
  EXPECT_EQ(state.minimizeOnUse, 0);
  EXPECT_EQ(state.autoExit, 0);
  EXPECT_EQ(state.sourceFolder, "");
  EXPECT_EQ(state.targetFolder, "");
  // The calls come in a fixed order: the three check boxes (controls 2 to 4), then the two labels
  // (0 and 1), each set from the default.
  const std::vector<std::string> expected = {"SetCheck 2 0", "SetCheck 3 0", "SetCheck 4 0",
                                             "SetText 0 ", "SetText 1 "};
  EXPECT_EQ(view.calls, expected);
  // Loading must not create the file.
  EXPECT_FALSE(PathExists(state.settingsPath));
}

TEST_F(WindowSettingsTest, LoadSetsBoxesAtOnceWithTheNumbersAsRead) {
  // "1.9" is read as 1 and "letters" as 0. "2" stays 2 in the box, though GetCheck reports it as
  // 1, and the source folder loses its trailing space.
  WriteFileText(state.settingsPath,
                "[Profile]\nSynchronize Target=1.9\nMinimize On Use=letters\nAuto Exit=2\n"
                "Source Folder=/data/ \nTarget Folder=\n");
  LoadSettings(state);
  EXPECT_EQ(state.synchronizeTarget, 1);
  EXPECT_EQ(state.minimizeOnUse, 0);
  EXPECT_EQ(state.autoExit, 2);
  EXPECT_EQ(view.checks[CONTROL_SYNC_BOX], 1);
  EXPECT_EQ(view.checks[CONTROL_MINIMIZE_BOX], 0);
  EXPECT_EQ(view.checks[CONTROL_AUTO_EXIT_BOX], 2);
  EXPECT_EQ(view.GetCheck(CONTROL_AUTO_EXIT_BOX), 1);
  EXPECT_EQ(state.sourceFolder, "/data/");
  EXPECT_EQ(view.texts[CONTROL_SOURCE_LABEL], "/data/");
  EXPECT_EQ(state.targetFolder, "");
}

// The label "/home/ann/  \t" is saved trimmed to "/home/ann/". AppState's check fields follow the
// boxes, while its folder fields keep their own values.
TEST_F(WindowSettingsTest, SaveWritesTheBoxesAndTheLabelsNotAppState) {
  view.checks[CONTROL_SYNC_BOX] = 1;
  view.checks[CONTROL_MINIMIZE_BOX] = 0;
  view.checks[CONTROL_AUTO_EXIT_BOX] = 1;
  view.texts[CONTROL_SOURCE_LABEL] = "/home/ann/  \t";
  view.texts[CONTROL_TARGET_LABEL] = "";
  state.sourceFolder = "/not from here/";
  state.targetFolder = "/nor here/";
  SaveSettings(state);
  const SettingsValues saved = ReadSettingsFile(state.settingsPath);
  EXPECT_EQ(saved.synchronizeTarget, 1);
  EXPECT_EQ(saved.minimizeOnUse, 0);
  EXPECT_EQ(saved.autoExit, 1);
  EXPECT_EQ(saved.sourceFolder, "/home/ann/");
  EXPECT_EQ(saved.targetFolder, "");
  EXPECT_EQ(state.synchronizeTarget, 1);
  EXPECT_EQ(state.autoExit, 1);
  EXPECT_EQ(state.sourceFolder, "/not from here/") << "saving leaves the folder fields alone";
}

}  // namespace
