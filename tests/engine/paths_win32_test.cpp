#include <gtest/gtest.h>

#include "engine/paths.h"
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

TEST(PathsWin32, ShellDeleteRemovesATreeBeyondMaxPath) {
  Sandbox box;
  // Deeper than MAX_PATH and than the shell's own delete reaches: the whole tree goes.
  std::string relative = "long";
  MakeFolder(box.Path(relative));
  while (box.Path(relative).size() < 600) {
    relative += "\\" + std::string(40, 'n');
    MakeFolder(box.Path(relative));
  }
  WriteFile(box.Path(relative + "\\f.txt"), "x");
  ShellDelete(box.Path(relative));
  EXPECT_EQ(PathExists(box.Path(relative)), 0);
  EXPECT_EQ(PathExists(box.Path("long")), 1);
}

}  // namespace
