#include <gtest/gtest.h>
#include <windows.h>

#include "engine/failures.h"
#include "engine/fs.h"
#include "engine/fs_folder_win32.h"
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

// A backup copy made of a read-only, hidden or system source takes those attributes; once the
// source is writable and edited, the copy is still replaced, and with Synchronize Target a stale
// one is still deleted. The attributes are cleared on that copy alone.
TEST(WalkWin32, ProtectedBackupCopiesAreReplacedAndDeleted) {
  struct Case {
    const char* name;
    DWORD targetAttributes;
    DWORD sourceAttributes;
  };
  const Case cases[] = {
      {"read-only", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_NORMAL},
      {"hidden", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_NORMAL},
      {"system", FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_NORMAL},
      {"all-three", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       FILE_ATTRIBUTE_NORMAL},
      {"hidden-both", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
      {"read-only-both", FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
      {"plain", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
  };
  WalkFixture f;
  MakeFolder(f.T("stale"));
  for (const Case& c : cases) {
    WriteFile(f.S(c.name), "new", kBaseTime + 1);
    WriteFile(f.T(c.name), "old", kBaseTime);
    WriteFile(f.T("stale\\" + std::string(c.name)), "old", kBaseTime);
    SetFileAttributesA(f.S(c.name).c_str(), c.sourceAttributes);
    SetFileAttributesA(f.T(c.name).c_str(), c.targetAttributes);
    SetFileAttributesA(f.T("stale\\" + std::string(c.name)).c_str(), c.targetAttributes);
  }
  f.Run(1);
  const DWORD guarded = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFile(f.T(c.name)), "new") << " in [" << c.name << ']';
    EXPECT_EQ(GetFileAttributesA(f.T(c.name).c_str()) & guarded, c.sourceAttributes & guarded)
        << " in [" << c.name << ']';
  }
  EXPECT_EQ(GetFileAttributesA(f.T("stale").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CopyTempVisible(f.target), 0);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
}

// Junctions and symbolic links carry the reparse-point bit beside the folder bit: they are links,
// never walked into (a copy or a delete inside one acts on whatever it points to).
TEST(WalkWin32, ReparsePointsAreLinks) {
  struct Case {
    DWORD attributes;
    FsKind kind;
  };
  const Case cases[] = {
      {FILE_ATTRIBUTE_NORMAL, FsKind::kFile},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, FsKind::kFile},
      {FILE_ATTRIBUTE_DIRECTORY, FsKind::kFolder},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FsKind::kFolder},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, FsKind::kLink},
      {FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE, FsKind::kLink},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfAttributes(c.attributes), c.kind)
        << " attributes 0x" << std::hex << c.attributes;
  }
}

}  // namespace

namespace {

// A tree whose paths run past 600 characters, far beyond MAX_PATH: every level is copied, a
// second run rewrites nothing, and once the source lacks it the whole tree is pruned.
TEST(WalkWin32, ATreeBeyondMaxPathIsCopiedAndPruned) {
  WalkFixture f;
  // The target's paths are as long as the source's ("source" and "target").
  const std::string relative = "deep" + MakeDeepFolder(f.S("deep"), 600);
  WriteFile(f.S(relative + "\\bottom.txt"), "bottom");
  WriteFile(f.S("top.txt"), "top");
  f.Run(1);
  EXPECT_EQ(ReadFile(f.T(relative + "\\bottom.txt")), "bottom");
  EXPECT_EQ(WriteTime(f.T(relative + "\\bottom.txt")), kBaseTime);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);

  WriteFile(f.T(relative + "\\bottom.txt"), "kept", kBaseTime);
  f.Run(1);
  EXPECT_EQ(ReadFile(f.T(relative + "\\bottom.txt")), "kept");

  RemoveTree(f.S("deep"));
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), (std::vector<std::string>{"top.txt=top"}));
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
}

}  // namespace
