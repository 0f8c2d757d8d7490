#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "engine/paths.h"
#include "job/app_state.h"
#include "job/fake_view.h"
#include "job/temp_folder.h"
#include "settings/settings.h"

namespace {

// The written file with line ends made LF, so both platforms' files compare alike.
std::string NormalizedFile(const std::string& path) {
  std::string text;
  for (char c : ReadFileText(path)) {
    if (c != '\r') text += c;
  }
  return text;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appState.view = &view;
    appState.settingsPath = temp.Join("Plivex.ini");
  }
  void TearDown() override { appState.view = nullptr; }
  void WriteSettingsFile(const std::string& text) { WriteFileText(appState.settingsPath, text); }

  TempFolder temp;
  FakeView view;
};

TEST_F(SettingsTest, AbsentFileGivesDefaultsAndSetsTheWindowFromThem) {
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

TEST_F(SettingsTest, LoadSetsBoxesAtOnceWithTheNumbersAsRead) {
  WriteSettingsFile(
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

struct NumberCase {
  const char* text;
  int number;
};

const NumberCase kNumberCases[] = {
    {"1", 1},
    {"0", 0},
    {"1.9", 1},
    {"-1.9", -1},
    {"", 0},
    {"abc", 0},
    {"  7", 7},
    {"12abc", 12},
    {"1e3", 1000},
    {"0x10", 16},
    {"2147483647", INT_MAX},
    {"2147483648", INT_MIN},  // low 32 bits of the 64-bit form
    {"4294967297", 1},
    {"-4294967295", 1},
    {"9223372036854775807", 0},   // rounds to 2^63: beyond the 64-bit range
    {"-9223372036854775808", 0},  // exactly -2^63: low 32 bits are 0
    {"1e300", 0},
    {"-1e300", 0},
    {"nan", 0},
    {"inf", 0},
};

TEST(NumberTest, FromTextTable) {
  for (const NumberCase& c : kNumberCases) {
    EXPECT_EQ(NumberFromText(c.text), c.number) << "text [" << c.text << "]";
  }
}

TEST(NumberTest, TextHasNoBlankInFront) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},     {1, "1"},        {-1, "-1"},
               {2.5, "2.5"}, {1e20, "1E+20"}, {123456789, "123456789"}};
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

TEST_F(SettingsTest, ReadingFindsKeysWhateverTheSpellingOfTheFile) {
  const struct {
    const char* file;
    const char* value;
  } cases[] = {
      {"[Profile]\r\nSource Folder=/crlf/\r\nTarget Folder=/t/\r\n", "/crlf/"},
      {"[pROFILE]\nsource folder=/mixed/\n", "/mixed/"},
      {"  [ Profile ]  \n  Source Folder   =   /blanks/  \n", "/blanks/"},
      {"[Other]\nSource Folder=/other/\n[Profile]\nSource Folder=/mine/\n", "/mine/"},
      {"[Profile]\nSource Folder=/first/\nSource Folder=/second/\n", "/first/"},
      {"[Profile]\nno equals sign here\nSource Folder=/after/\n", "/after/"},
      {"[Profile]\nSource Folder=a=b\n", "a=b"},
      {"[Profile]\nSource Folder\n", ""},
      {"[Profile]\nTarget Folder=/t/\n", ""},
      {"Source Folder=/no section/\n", ""},
      {"[Profile]\nSource Folder=/no line end/", "/no line end/"},
  };
  for (const auto& c : cases) {
    WriteSettingsFile(c.file);
    EXPECT_EQ(ReadSetting("Profile", "Source Folder"), c.value) << "file [" << c.file << "]";
  }
}

TEST_F(SettingsTest, LongValueIsCutTo259Characters) {
  const std::string value = "/" + std::string(299, 'v');
  WriteSettingsFile("[Profile]\nSource Folder=" + value + "\n");
  LoadSettings();
  EXPECT_EQ(appState.sourceFolder, value.substr(0, 259));
  EXPECT_EQ(view.texts[CONTROL_SOURCE_LABEL], value.substr(0, 259));
}

TEST_F(SettingsTest, SaveWritesOnlyTheFiveKeysFromTheWindow) {
  WriteSettingsFile(
      "; a comment\n[Other]\nkey=value\n[Profile]\nExtra=1\nAuto Exit=1\nSource Folder=/old/\n");
  view.checks[CONTROL_SYNC_BOX] = 1;
  view.checks[CONTROL_MINIMIZE_BOX] = 0;
  view.checks[CONTROL_AUTO_EXIT_BOX] = 0;
  view.texts[CONTROL_SOURCE_LABEL] = "/home/ann/  \t";
  view.texts[CONTROL_TARGET_LABEL] = "";
  appState.sourceFolder = "/not from here/";
  SaveSettings();
  EXPECT_EQ(NormalizedFile(appState.settingsPath),
            "[Profile]\nSynchronize Target=1\nMinimize On Use=0\nAuto Exit=0\n"
            "Source Folder=/home/ann/\nTarget Folder=\n");
  EXPECT_EQ(appState.synchronizeTarget, 1);
  EXPECT_EQ(appState.autoExit, 0);
  // Nothing is left beside it from the replacement.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsTest, OddFolderTextsReadBackAsSaved) {
  const std::string sep(1, kSeparator);
  const std::string folders[] = {
      sep + "Program Files (x86)" + sep + "a=b;c[d]" + sep,
      sep + "caf\xc3\xa9 \xff\x80" + sep,
      sep + "#hash" + sep + ";semi" + sep,
      "[section]" + sep,
      sep + "quote\"inside" + sep,
      sep + "tab\tinside" + sep,
      "",
  };
  for (const std::string& folder : folders) {
    view.texts[CONTROL_SOURCE_LABEL] = folder;
    view.texts[CONTROL_TARGET_LABEL] = folder + "t";
    SaveSettings();
    LoadSettings();
    EXPECT_EQ(appState.sourceFolder, folder) << "folder [" << folder << "]";
    EXPECT_EQ(appState.targetFolder, folder + "t") << "folder [" << folder << "]";
  }
}

TEST_F(SettingsTest, FolderWithLineBreakIsSavedEmptyAndInjectsNoKey) {
  const std::string sep(1, kSeparator);
  view.texts[CONTROL_SOURCE_LABEL] = sep + "a\nTarget Folder=" + sep + "home" + sep;
  view.texts[CONTROL_TARGET_LABEL] = sep + "backup" + sep;
  SaveSettings();
  LoadSettings();
  EXPECT_EQ(appState.sourceFolder, "");
  EXPECT_EQ(appState.targetFolder, sep + "backup" + sep);
  EXPECT_EQ(WriteSetting("Profile", "Source Folder", "a\r\nb"), 0);
  EXPECT_EQ(ReadSetting("Profile", "Source Folder"), "");
}

TEST_F(SettingsTest, WriteSettingReplacesOneKeyAndKeepsTheRest) {
  WriteSettingsFile("[Other]\nkey=1\n\n[Profile]\nAuto Exit=0\nSource Folder=/a/\n");
  EXPECT_EQ(WriteSetting("profile", "AUTO EXIT", "1"), 1);
  EXPECT_EQ(WriteSetting("Profile", "Target Folder", "/t/"), 1);
  EXPECT_EQ(WriteSetting("New", "k", "v"), 1);
  EXPECT_EQ(ReadSetting("Profile", "Auto Exit"), "1");
  EXPECT_EQ(ReadSetting("Profile", "Source Folder"), "/a/");
  EXPECT_EQ(ReadSetting("Profile", "Target Folder"), "/t/");
  EXPECT_EQ(ReadSetting("Other", "key"), "1");
  EXPECT_EQ(ReadSetting("New", "k"), "v");
}

TEST_F(SettingsTest, WriteSettingCreatesTheFile) {
  EXPECT_EQ(WriteSetting("Profile", "Auto Exit", "1"), 1);
  EXPECT_EQ(ReadSetting("Profile", "Auto Exit"), "1");
}

}  // namespace
