#include <gtest/gtest.h>
#include <windows.h>

#include "engine/fs.h"
#include "engine/fs_win32.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

TEST(WalkWin32, NamesDifferingOnlyInCaseAreCounterparts) {
  WalkFixture f;
  WriteFile(f.S("report.txt"), "source", kBaseTime);
  WriteFile(f.T("REPORT.TXT"), "target", kBaseTime);
  MakeFolder(f.S("Folder"));
  MakeFolder(f.T("FOLDER"));
  WriteFile(f.T("FOLDER\\kept.txt"), "k");
  WriteFile(f.S("Folder\\kept.txt"), "k");
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), (Tree{"FOLDER/", "FOLDER/kept.txt=k", "REPORT.TXT=target"}));
}

TEST(WalkWin32, AProtectedTargetFileKeepsItsContent) {
  struct Case {
    const char* name;
    DWORD targetAttributes;
    DWORD sourceAttributes;
    const char* expected;
  };
  const Case cases[] = {
      {"read-only", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL, "old"},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_NORMAL, "old"},
      {"hidden-both", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN, "new"},
      {"plain", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, "new"},
  };
  WalkFixture f;
  for (const Case& c : cases) {
    WriteFile(f.S(c.name), "new", kBaseTime + 1);
    WriteFile(f.T(c.name), "old", kBaseTime);
    SetFileAttributesA(f.S(c.name).c_str(), c.sourceAttributes);
    SetFileAttributesA(f.T(c.name).c_str(), c.targetAttributes);
  }
  f.Run(0);
  for (const Case& c : cases)
    EXPECT_EQ(ReadFile(f.T(c.name)), c.expected) << " in [" << c.name << ']';
  EXPECT_EQ(CopyTempVisible(f.target), 0);
}

// Junctions and symbolic links carry the reparse-point bit beside the folder bit: they are links,
// never walked into (a copy or a delete inside one acts on whatever it points to).
TEST(WalkWin32, ReparsePointsAreLinks) {
  struct Case {
    DWORD attributes;
    int kind;
  };
  const Case cases[] = {
      {FILE_ATTRIBUTE_NORMAL, kFsFile},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, kFsFile},
      {FILE_ATTRIBUTE_DIRECTORY, kFsFolder},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, kFsFolder},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, kFsLink},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, kFsLink},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfAttributes(c.attributes), c.kind)
        << " attributes 0x" << std::hex << c.attributes;
  }
}

}  // namespace
