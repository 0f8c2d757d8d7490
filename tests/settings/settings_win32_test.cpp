// The settings file on Windows keeps the code page's bytes that every copy reads, and holds a
// folder the code page cannot as the profile calls' Unicode file.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/sandbox.h"
#include "settings/settings.h"

namespace {

const char kCafe[] = "C:\\Caf\xc3\xa9\\";  // UTF-8, as the program holds it
const char kCafeAnsi[] = "C:\\Caf\xe9\\";  // the same folder in code page 1252

class SettingsWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != 1252) GTEST_SKIP() << "the cases are written in code page 1252";
  }
  Sandbox temp;
  const std::string path = temp.Path("Plivex.ini");
};

TEST_F(SettingsWin32Test, AFileInTheCodePageReadsAsBefore) {
  WriteFileText(path, std::string("[Profile]\r\nAuto Exit=1\r\nSource Folder=") + kCafeAnsi +
                          "\r\nTarget Folder=D:\\backup\\\r\n");
  const SettingsValues values = ReadSettingsFile(path);
  EXPECT_EQ(values.autoExit, 1);
  EXPECT_EQ(values.sourceFolder, kCafe);
  EXPECT_EQ(values.targetFolder, "D:\\backup\\");
}

TEST_F(SettingsWin32Test, FoldersTheCodePageHoldsAreWrittenInItByteForByte) {
  SettingsValues values;
  values.synchronizeTarget = 1;
  values.sourceFolder = kCafe;
  values.targetFolder = "D:\\backup\\";
  WriteSettingsFile(path, values);
  EXPECT_EQ(ReadFile(path),
            std::string("[Profile]\r\nSynchronize Target=1\r\nMinimize On Use=0\r\nAuto Exit=0\r\n"
                        "Source Folder=") +
                kCafeAnsi + "\r\nTarget Folder=D:\\backup\\\r\n");
}

// Names from scripts that code page 1252 lacks, one outside the Basic Multilingual Plane, and an
// accent combined rather than composed.
TEST_F(SettingsWin32Test, FoldersTheCodePageCannotHoldReadBackWhole) {
  const std::string folders[] = {
      "C:\\\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\\",      // Japanese
      "C:\\\xd0\x9e\xd1\x80\xd0\xb4\xd0\xb5\xd1\x80\\",  // Cyrillic
      "C:\\emoji-\xf0\x9f\x98\x80\\",                    // outside the BMP
      "C:\\cafe\xcc\x81\\",                              // combining acute accent
      "C:\\\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\\",          // Arabic
  };
  for (const std::string& folder : folders) {
    SettingsValues values;
    values.autoExit = 1;
    values.sourceFolder = folder;
    values.targetFolder = kCafe;
    WriteSettingsFile(path, values);
    const SettingsValues read = ReadSettingsFile(path);
    EXPECT_EQ(read.sourceFolder, folder);
    EXPECT_EQ(read.targetFolder, kCafe) << " with [" << folder << ']';
    EXPECT_EQ(read.autoExit, 1) << " with [" << folder << ']';
    EXPECT_EQ(ReadFile(path).substr(0, 2), "\xff\xfe") << " with [" << folder << ']';
  }
  // Once the folders fit the code page again, the file is in it again.
  SettingsValues values;
  values.sourceFolder = kCafe;
  WriteSettingsFile(path, values);
  EXPECT_EQ(ReadFile(path).substr(0, 9), "[Profile]");
  EXPECT_EQ(ReadSettingsFile(path).sourceFolder, kCafe);
}

// One value set on a file in the code page that cannot hold it: the file becomes Unicode and
// keeps every other key and section.
TEST_F(SettingsWin32Test, OneFolderTheCodePageCannotHoldKeepsTheRestOfTheFile) {
  WriteFileText(
      path, std::string("[Other]\r\nkey=1\r\n[Profile]\r\nTarget Folder=") + kCafeAnsi + "\r\n");
  const std::string folder = "C:\\\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1\\";  // Greek
  EXPECT_EQ(WriteSetting(path, "Profile", "Source Folder", folder), 1);
  EXPECT_EQ(ReadSetting(path, "Profile", "Source Folder"), folder);
  EXPECT_EQ(ReadSetting(path, "Profile", "Target Folder"), kCafe);
  EXPECT_EQ(ReadSetting(path, "Other", "key"), "1");
}

// A file saved as UTF-8 without a byte-order mark reads as UTF-8, and a value set in it keeps it
// UTF-8 with every other line as it was; bytes that are no valid UTF-8 stay the code page's.
TEST_F(SettingsWin32Test, AUtf8FileWithoutAMarkReadsAndStaysUtf8) {
  const std::string text = std::string("; caf\xc3\xa9 folders\r\n[Profile]\r\nSource Folder=") +
                           kCafe + "\r\nTarget Folder=D:\\caf\xc3\xa9\\\r\nAuto Exit=1\r\n";
  WriteFileText(path, text);
  SettingsValues values = ReadSettingsFile(path);
  EXPECT_EQ(values.sourceFolder, kCafe);
  EXPECT_EQ(values.targetFolder, "D:\\caf\xc3\xa9\\");
  EXPECT_EQ(values.autoExit, 1);

  const std::string greek = "C:\\\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1\\";
  EXPECT_EQ(WriteSetting(path, "Profile", "Source Folder", greek), 1);
  // Line ends aside, which the writer makes its own.
  std::string written = ReadFile(path);
  std::erase(written, '\r');
  EXPECT_EQ(written.rfind("; caf\xc3\xa9 folders\n[Profile]\n", 0), 0u) << written;
  EXPECT_NE(written.find("Target Folder=D:\\caf\xc3\xa9\\\nAuto Exit=1\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("Source Folder=" + greek), std::string::npos) << written;
  EXPECT_EQ(ReadSetting(path, "Profile", "Source Folder"), greek);
  EXPECT_EQ(ReadSetting(path, "Profile", "Target Folder"), "D:\\caf\xc3\xa9\\");
}

}  // namespace
