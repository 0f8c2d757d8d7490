#include <gtest/gtest.h>

#include "engine/paths.h"
#include "shell/exe_path.h"

namespace {

std::string Native(std::string path) {
  for (char& c : path) {
    if (c == '|') c = kSeparator;
  }
  return path;
}

TEST(ExePath, SplitsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* folder;
    const char* fileName;
  };
  const Case cases[] = {
      {"|opt|tools|plivex", "|opt|tools|", "plivex"},
      {"|My Tools|Plivex.exe", "|My Tools|", "Plivex.exe"},
      {"|plivex", "|", "plivex"},
      {"|a.b|c", "|a.b|", "c"},
  };
  for (const Case& c : cases) {
    std::string folder, fileName;
    SplitExePath(Native(c.path), folder, fileName);
    EXPECT_EQ(folder, Native(c.folder)) << " in [" << c.path << ']';
    EXPECT_EQ(fileName, c.fileName) << " in [" << c.path << ']';
  }
}

TEST(ExePath, RunningExecutableHasFolderAndName) {
  const std::string folder = GetExeFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), kSeparator);
  EXPECT_EQ(GetExeFolder() + GetExeFileName(), GetExePath());
  EXPECT_NE(GetExeFileName().find("shell_tests"), std::string::npos);
}

TEST(ExePath, SettingsStayBesideTheProgramUnlessItsFolderIsNotTheUsers) {
  struct Case {
    int besideExists;
    int folderWritable;
    const char* configFolder;
    const char* expected;
  };
  const Case cases[] = {
      {0, 1, "/home/u/.config/plivex/", "/usr/bin/Plivex.ini"},
      {1, 0, "/home/u/.config/plivex/", "/usr/bin/Plivex.ini"},
      {0, 0, "/home/u/.config/plivex/", "/home/u/.config/plivex/Plivex.ini"},
      {0, 0, "", "/usr/bin/Plivex.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseSettingsPath("/usr/bin/", c.besideExists, c.folderWritable, c.configFolder),
              c.expected)
        << " beside " << c.besideExists << " writable " << c.folderWritable;
  }
}

}  // namespace
