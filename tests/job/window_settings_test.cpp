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
  void SetUp() override {
    appState.view = &view;
    appState.settingsPath = temp.Path("Plivex.ini");
  }
  void TearDown() override { appState.view = nullptr; }

  Sandbox temp;
  FakeView view;
};

TEST_F(WindowSettingsTest, AbsentFileGivesDefaultsAndSetsTheWindowFromThem) {
  appState.synchronizeTarget = 5;
  appState.minimizeOnUse = 5;
  appState.autoExit = 5;
  appState.sourceFolder = "old";
  appState.targetFolder = "old";
  LoadSettings();
  EXPECT_EQ(appState.synchronizeTarget, 0);
  EXPECT_EQ(appState.minimizeOnUse, 0);
  EXPECT_EQ(appState.autoExit, 0);
  EXPECT_EQ(appState.sourceFolder, "");
  EXPECT_EQ(appState.targetFolder, "");
  const std::vector<std::string> expected = {"SetCheck 2 0", "SetCheck 3 0", "SetCheck 4 0",
                                             "SetText 0 ", "SetText 1 "};
  EXPECT_EQ(view.calls, expected);
  EXPECT_FALSE(PathExists(appState.settingsPath));
}

TEST_F(WindowSettingsTest, LoadSetsBoxesAtOnceWithTheNumbersAsRead) {
  WriteFileText(appState.settingsPath,
                "[Profile]\nSynchronize Target=1.9\nMinimize On Use=letters\nAuto Exit=2\n"
                "Source Folder=/data/ \nTarget Folder=\n");
  LoadSettings();
  EXPECT_EQ(appState.synchronizeTarget, 1);
  EXPECT_EQ(appState.minimizeOnUse, 0);
  EXPECT_EQ(appState.autoExit, 2);
  EXPECT_EQ(view.checks[CONTROL_SYNC_BOX], 1);
  EXPECT_EQ(view.checks[CONTROL_MINIMIZE_BOX], 0);
  EXPECT_EQ(view.checks[CONTROL_AUTO_EXIT_BOX], 2);
  EXPECT_EQ(view.GetCheck(CONTROL_AUTO_EXIT_BOX), 1);
  EXPECT_EQ(appState.sourceFolder, "/data/");
  EXPECT_EQ(view.texts[CONTROL_SOURCE_LABEL], "/data/");
  EXPECT_EQ(appState.targetFolder, "");
}

TEST_F(WindowSettingsTest, SaveWritesTheBoxesAndTheLabelsNotAppState) {
  view.checks[CONTROL_SYNC_BOX] = 1;
  view.checks[CONTROL_MINIMIZE_BOX] = 0;
  view.checks[CONTROL_AUTO_EXIT_BOX] = 1;
  view.texts[CONTROL_SOURCE_LABEL] = "/home/ann/  \t";
  view.texts[CONTROL_TARGET_LABEL] = "";
  appState.sourceFolder = "/not from here/";
  appState.targetFolder = "/nor here/";
  SaveSettings();
  const SettingsValues saved = ReadSettingsFile(appState.settingsPath);
  EXPECT_EQ(saved.synchronizeTarget, 1);
  EXPECT_EQ(saved.minimizeOnUse, 0);
  EXPECT_EQ(saved.autoExit, 1);
  EXPECT_EQ(saved.sourceFolder, "/home/ann/");
  EXPECT_EQ(saved.targetFolder, "");
  EXPECT_EQ(appState.synchronizeTarget, 1);
  EXPECT_EQ(appState.autoExit, 1);
  EXPECT_EQ(appState.sourceFolder, "/not from here/") << "saving leaves the folder fields alone";
}

}  // namespace
