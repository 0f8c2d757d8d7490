/*
 * Tests the five Profile values of the settings file through ReadSettingsFile, WriteSettingsFile,
 * ReadSetting and WriteSetting, together with NumberFromText and NumberText. Each SettingsTest
 * gets a fresh Sandbox folder and the path of Plivex.ini inside it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "common/sandbox.h"
#include "engine/paths.h"
#include "settings/settings.h"

namespace {

// The written file with line ends made LF, so both platforms' files compare alike.
std::string NormalizedFile(const std::string& path) {
  std::string text;
  for (char c : ReadFile(path)) {
    if (c != '\r') text += c;
  }
  return text;
}

class SettingsTest : public ::testing::Test {
 protected:
  void WriteText(const std::string& text) { WriteFileText(path, text); }
  std::string Read(const std::string& section, const std::string& key) {
    return ReadSetting(path, section, key);
  }
  int Write(const std::string& section, const std::string& key, const std::string& value) {
    return WriteSetting(path, section, key, value);
  }

  // Declared before path, whose initializer calls temp.Path, so these two members must keep this
  // order.
  Sandbox temp;
  const std::string path = temp.Path("Plivex.ini");
};

// The five values as the file holds them: numbers as read (any whole number), folders untrimmed;
// no file, or a key that is absent, gives 0 and the empty text.
TEST_F(SettingsTest, ValuesAreReadAsTheFileHoldsThem) {
  const struct {
    const char* file;  // null: no file at all
    int synchronize, minimize, autoExit;
    const char* source;
    const char* target;
  } cases[] = {
      {nullptr, 0, 0, 0, "", ""},
      {"[Profile]\nSynchronize Target=1.9\nMinimize On Use=letters\nAuto Exit=2\n"
       "Source Folder=/data/ \nTarget Folder=\n",
       1, 0, 2, "/data/", ""},
      {"[Profile]\nAuto Exit=1\n", 0, 0, 1, "", ""},
  };
  for (const auto& c : cases) {
    const std::string file = c.file ? c.file : "(none)";
    // All cases share one path and run in order, so the case with no file must come first.
    if (c.file) WriteText(c.file);
    const SettingsValues values = ReadSettingsFile(path);
    EXPECT_EQ(values.synchronizeTarget, c.synchronize) << file;
    EXPECT_EQ(values.minimizeOnUse, c.minimize) << file;
    EXPECT_EQ(values.autoExit, c.autoExit) << file;
    EXPECT_EQ(values.sourceFolder, c.source) << file;
    EXPECT_EQ(values.targetFolder, c.target) << file;
    EXPECT_EQ(PathExists(path), c.file != nullptr) << "reading made or removed the file";
  }
}

struct NumberCase {
  const char* text;
  int number;
};

// The table shows text read as a floating-point number, cut toward zero, taken to 64 bits and then
// to its low 32 bits. So 2147483648 becomes INT_MIN and 4294967297 (2^32 + 1) becomes 1, while
// values outside the 64-bit range, NaN and infinity give 0.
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
  // Values are written in the short form, which switches to an exponent for 1e20.
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << "value " << c.value;
}

TEST_F(SettingsTest, ReadingFindsKeysWhateverTheSpellingOfTheFile) {
  // Section and key match whatever their case and the blanks around them, and the value is
  // trimmed. The first Source Folder of the Profile section counts, and the value may itself hold
  // =. A key with no = or outside any section gives the empty text.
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
    WriteText(c.file);
    EXPECT_EQ(Read("Profile", "Source Folder"), c.value) << "file [" << c.file << "]";
  }
}

// A folder cut to its first 259 characters would be another, shorter path that a job would then
// copy into and prune.
TEST_F(SettingsTest, LongValuesAreReadWhole) {
  // The lengths bracket 259 and 260 and go far beyond, and the Target Folder line after the long
  // one must still be found.
  for (size_t length : {258, 259, 260, 300, 1100, 4000}) {
    std::string value(length, 'v');
    value[0] = '/';
    WriteText("[Profile]\nSource Folder=" + value + "\nTarget Folder=/t/\n");
    const SettingsValues values = ReadSettingsFile(path);
    EXPECT_EQ(values.sourceFolder, value) << "length " << length;
    EXPECT_EQ(values.targetFolder, "/t/") << "length " << length;
  }
}

// A file written by hand keeps its comments, other sections and keys: only the five keys change,
// those missing added at the end of their section.
TEST_F(SettingsTest, WritingChangesOnlyTheFiveKeys) {
  WriteText(
      "; a comment\n[Other]\nkey=value\n[Profile]\nExtra=1\nAuto Exit=1\nSource Folder=/old/\n");
  SettingsValues values;
  values.synchronizeTarget = 1;
  // The trailing blanks and tab are trimmed on saving, and unset values are written as 0 and the
  // empty text. The missing keys follow in the order Synchronize Target, Minimize On Use, Target
  // Folder.
  values.sourceFolder = "/home/ann/  \t";
  WriteSettingsFile(path, values);
  EXPECT_EQ(NormalizedFile(path),
            "; a comment\n[Other]\nkey=value\n[Profile]\nExtra=1\nAuto Exit=0\n"
            "Source Folder=/home/ann/\nSynchronize Target=1\nMinimize On Use=0\nTarget Folder=\n");
  // Nothing is left beside it from the replacement.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path(""))) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsTest, OddFolderTextsReadBackAsSaved) {
  const std::string sep(1, kSeparator);
  // Characters that INI syntax uses (=, ;, #, brackets, quotes, tabs), multi-byte UTF-8 and the
  // empty text must all read back in both folder keys.
  const std::string folders[] = {
      sep + "Program Files (x86)" + sep + "a=b;c[d]" + sep,
      sep + "caf\xc3\xa9 \xe6\x97\xa5\xd0\x9e \xf0\x9f\x98\x80" + sep,
      sep + "#hash" + sep + ";semi" + sep,
      "[section]" + sep,
      sep + "quote\"inside" + sep,
      sep + "tab\tinside" + sep,
      "",
  };
  for (const std::string& folder : folders) {
    SettingsValues values;
    values.sourceFolder = folder;
    values.targetFolder = folder + "t";
    WriteSettingsFile(path, values);
    const SettingsValues read = ReadSettingsFile(path);
    EXPECT_EQ(read.sourceFolder, folder) << "folder [" << folder << "]";
    EXPECT_EQ(read.targetFolder, folder + "t") << "folder [" << folder << "]";
  }
}

TEST_F(SettingsTest, FolderWithLineBreakIsSavedEmptyAndInjectsNoKey) {
  const std::string sep(1, kSeparator);
  SettingsValues values;
  // Saved as it is, the line break would start a line that sets Target Folder; instead the source
  // is saved empty and the target keeps its own value.
  values.sourceFolder = sep + "a\nTarget Folder=" + sep + "home" + sep;
  values.targetFolder = sep + "backup" + sep;
  WriteSettingsFile(path, values);
  const SettingsValues read = ReadSettingsFile(path);
  EXPECT_EQ(read.sourceFolder, "");
  EXPECT_EQ(read.targetFolder, sep + "backup" + sep);
  // A value with CR or LF is refused with 0, and the stored value stays empty.
  EXPECT_EQ(Write("Profile", "Source Folder", "a\r\nb"), 0);
  EXPECT_EQ(Read("Profile", "Source Folder"), "");
}

TEST_F(SettingsTest, WriteSettingReplacesOneKeyAndKeepsTheRest) {
  WriteText("[Other]\nkey=1\n\n[Profile]\nAuto Exit=0\nSource Folder=/a/\n");
  EXPECT_EQ(Write("profile", "AUTO EXIT", "1"), 1);
  EXPECT_EQ(Write("Profile", "Target Folder", "/t/"), 1);
  EXPECT_EQ(Write("New", "k", "v"), 1);
  EXPECT_EQ(Read("Profile", "Auto Exit"), "1");
  EXPECT_EQ(Read("Profile", "Source Folder"), "/a/");
  EXPECT_EQ(Read("Profile", "Target Folder"), "/t/");
  EXPECT_EQ(Read("Other", "key"), "1");
  EXPECT_EQ(Read("New", "k"), "v");
}

TEST_F(SettingsTest, WriteSettingCreatesTheFile) {
  EXPECT_EQ(Write("Profile", "Auto Exit", "1"), 1);
  EXPECT_EQ(Read("Profile", "Auto Exit"), "1");
}

}  // namespace
