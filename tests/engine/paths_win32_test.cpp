#include <gtest/gtest.h>

#include "engine/paths.h"
#include "engine/paths_win32.h"
#include "engine/sandbox.h"

namespace {

TEST(PathsWin32, WildcardsSearchTheFolder) {
  Sandbox box;
  MakeFolder(box.Path("data"));
  WriteFile(box.Path("data\\notes.txt"), "x");
  MakeFolder(box.Path("empty"));
  struct Case {
    const char* relative;
    int exists;
  };
  const Case cases[] = {
      {"data\\*.txt", 1}, {"data\\*.doc", 0},  {"data\\note?.txt", 1}, {"data\\n?.txt", 0},
      {"data\\*", 1},     {"empty\\*.txt", 0}, {"missing\\*", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(box.Path(c.relative)), c.exists) << " in [" << c.relative << ']';
  }
}

TEST(PathsWin32, NamesMatchWhateverTheirCase) {
  Sandbox box;
  WriteFile(box.Path("Report.TXT"), "x");
  EXPECT_EQ(PathExists(box.Path("report.txt")), 1);
}

TEST(PathsWin32, ShellDeleteOfALongPathUsesThePathAsGiven) {
  Sandbox box;
  // A full form beyond 254 characters is handed to the shell unchanged; given in full it still
  // names the folder, so the folder goes.
  std::string relative = "long";
  MakeFolder(box.Path(relative));
  while (box.Path(relative).size() < 300) {
    relative += "\\" + std::string(40, 'n');
    MakeFolder(box.Path(relative));
  }
  WriteFile(box.Path(relative + "\\f.txt"), "x");
  ShellDelete(box.Path(relative));
  EXPECT_EQ(PathExists(box.Path(relative)), 0);
  EXPECT_EQ(PathExists(box.Path("long")), 1);
}

// The shell is handed the full form when it fits in 254 characters, else the path whole: never a
// path cut to the room its full form would need, which names another, shorter entry.
TEST(PathsWin32, ShellDeleteNeverCutsAPath) {
  const std::string folder = "C:\\" + std::string(240, 'f');
  struct Case {
    std::string given;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\data\\a.txt", "C:\\data\\a.txt"},
      {"C:\\data\\.\\a.txt", "C:\\data\\a.txt"},
      {"C:\\data\\sub\\..\\a.txt", "C:\\data\\a.txt"},
      // Full forms of 254 and 255 characters: the first fits, the second is handed as given.
      {folder + "\\" + std::string(10, 'n'), folder + "\\" + std::string(10, 'n')},
      {folder + "\\.\\" + std::string(11, 'n'), folder + "\\.\\" + std::string(11, 'n')},
      // Two characters longer than its full form of 257: once cut to a name one "n" shorter.
      {folder + "\\.\\" + std::string(13, 'n'), folder + "\\.\\" + std::string(13, 'n')},
      // Beyond what the platform takes as a given path: no full form, nothing handed over.
      {folder + "\\.\\" + std::string(20, 'n'), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellDeleteName(c.given), c.expected) << " in [" << c.given << ']';
  }
}

}  // namespace
