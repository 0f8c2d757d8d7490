/*
 * Checks how the program finds itself and where it keeps its settings. SplitExePath cuts a path at
 * its last separator, the GetExe functions report the running test binary, and ChooseSettingsPath
 * picks the program's folder or a config folder.
 */
#include <gtest/gtest.h>

#include "engine/paths.h"
#include "shell/exe_path.h"

namespace {

// Turns each | into the platform's separator, so one table serves both systems.
std::string Native(std::string path) {
  for (char& c : path) {
    if (c == '|') c = kSeparator;
  }
  return path;
}

// The folder keeps its trailing separator, so folder plus name rebuilds the path; a dot in a
// folder name does not move the split.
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

// /usr/bin/, /usr/local/bin/ and /opt/plivex/bin/ never hold the settings even when owned. A
// folder not the user's falls back to the config folder, or to an empty path when that is empty.
// /usrlocal/ and /optional/ show that whole folder names are matched, not the start of the text.
TEST(ExePath, SettingsStayBesideOnlyAProgramInAFolderOfTheUsersOwn) {
  struct Case {
    const char* exeFolder;
    int folderIsOwn;
    const char* configFolder;
    const char* expected;
  };
  const Case cases[] = {
      // Installed: never beside, even when the folder is root's own and root runs it.
      {"/usr/bin/", 1, "/root/.config/plivex/", "/root/.config/plivex/Plivex.ini"},
      {"/usr/local/bin/", 1, "/root/.config/plivex/", "/root/.config/plivex/Plivex.ini"},
      {"/opt/plivex/bin/", 1, "/home/u/.config/plivex/", "/home/u/.config/plivex/Plivex.ini"},
      {"/bin/", 0, "/home/u/.config/plivex/", "/home/u/.config/plivex/Plivex.ini"},
      {"/usr/bin/", 0, "", ""},
      // Someone else's folder, or one the user may not write.
      {"/srv/tools/", 0, "/home/u/.config/plivex/", "/home/u/.config/plivex/Plivex.ini"},
      {"/srv/tools/", 0, "", ""},
      // The user's own folder: a build folder, a copy in the home folder, a stick.
      {"/home/u/src/plivex/build/native/", 1, "/home/u/.config/plivex/",
       "/home/u/src/plivex/build/native/Plivex.ini"},
      {"/media/u/STICK/", 1, "", "/media/u/STICK/Plivex.ini"},
      {"/usrlocal/", 1, "/root/.config/plivex/", "/usrlocal/Plivex.ini"},
      {"/optional/", 1, "/root/.config/plivex/", "/optional/Plivex.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseSettingsPath(c.exeFolder, c.folderIsOwn, c.configFolder), c.expected)
        << " in [" << c.exeFolder << "] own " << c.folderIsOwn << " config [" << c.configFolder
        << ']';
  }
}

}  // namespace
