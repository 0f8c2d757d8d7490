#include <gtest/gtest.h>

#include "common/sandbox.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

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
  const std::string relative = "long" + MakeDeepFolder(box.Path("long"), 600);
  WriteFile(box.Path(relative + "\\f.txt"), "x");
  ShellDelete(box.Path(relative));
  EXPECT_EQ(PathExists(box.Path(relative)), 0);
  EXPECT_EQ(PathExists(box.Path("long")), 1);
}

}  // namespace

namespace {

// The forms the calls are handed: absolute paths prefixed whole (a trailing dot or blank kept),
// others made full first; a path beyond what the platform takes is refused, never cut.
TEST(PathsWin32, LongPathsArePrefixedWholeAndNeverCut) {
  struct Case {
    const char* given;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"C:\\data\\name.", L"\\\\?\\C:\\data\\name."},
      {"C:\\data\\blank \\", L"\\\\?\\C:\\data\\blank \\"},
      {"C:\\data\\sub\\..\\a.txt", L"\\\\?\\C:\\data\\a.txt"},
      {"C:/data/a.txt", L"\\\\?\\C:\\data\\a.txt"},
      {"\\\\server\\share\\a.txt", L"\\\\?\\UNC\\server\\share\\a.txt"},
      {"\\\\?\\C:\\data\\", L"\\\\?\\C:\\data\\"},
      {"C:\\\xe6\x97\xa5\\\xf0\x9f\x98\x80", L"\\\\?\\C:\\\u65e5\\\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongPath(c.given), c.expected) << " in [" << c.given << ']';
  }
  const std::string fits = "C:\\" + std::string(32767 - 7, 'n');
  EXPECT_EQ(LongPath(fits).size(), 32767u);
  SetLastError(0);
  EXPECT_EQ(LongPath(fits + "n"), L"");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_EQ(PathExists(fits + "n"), 0);
}

}  // namespace
