#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/sandbox.h"
#include "settings/settings.h"

namespace {

TEST(SettingsPosixTest, SavingKeepsThePermissionsOfTheFileItReplaces) {
  Sandbox temp;
  const std::string path = temp.Path("Plivex.ini");
  WriteFileText(path, "[Profile]\nAuto Exit=1\n");
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  SettingsValues values;
  values.sourceFolder = "/private/";
  WriteSettingsFile(path, values);
  struct stat saved;
  ASSERT_EQ(stat(path.c_str(), &saved), 0);
  EXPECT_EQ(saved.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadSetting(path, "Profile", "Source Folder"), "/private/");
}

// A Linux name is bytes, UTF-8 or not: a folder whose name is no UTF-8 reads back as saved.
TEST(SettingsPosixTest, AFolderOfBytesThatAreNoUtf8ReadsBackAsSaved) {
  Sandbox temp;
  const std::string path = temp.Path("Plivex.ini");
  SettingsValues values;
  values.sourceFolder = "/caf\xc3\xa9 \xff\x80/";
  WriteSettingsFile(path, values);
  EXPECT_EQ(ReadSettingsFile(path).sourceFolder, values.sourceFolder);
}

}  // namespace
