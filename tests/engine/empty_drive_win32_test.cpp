// An empty drive as the source, under wine: a drive letter mapped to an empty folder by a link in
// the prefix's dosdevices, as a user's empty memory stick would be. A new drive changes what the
// folder browser lists, so these cases run alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "common/host_files_win32.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

// Wine learns of a new drive in its own time: the job starts once the drive answers alike twice.
void WaitUntilStable(const std::string& root) {
  DWORD serial = 0, again = 1;
  for (int attempt = 0; attempt < 40 && serial != again; ++attempt) {
    GetVolumeInformationA(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    Sleep(50);
    GetVolumeInformationA(root.c_str(), nullptr, 0, &again, nullptr, nullptr, nullptr, 0);
  }
}

// A drive letter for an empty folder: its root lists nothing at all, not even "." and "..", and
// is an empty source, so the backup is kept and the job says so.
TEST(EmptyDrive, AsTheSourceItKeepsTheBackup) {
  WalkFixture f;
  if (HostPathOf(f.box.Root()).empty()) GTEST_SKIP() << "needs wine, to map a drive";
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "needs the wine prefix's folder";
  // Q: is this test's own: a run killed half-way may have left it, leading nowhere, and a
  // drive leading nowhere stalls the folder browser of later tests.
  const std::string mapping = std::string(prefix) + "/dosdevices/q:";
  HostUnlink(mapping);
  ASSERT_EQ(GetLogicalDrives() & (1u << ('Q' - 'A')), 0u) << "Q: is taken";
  MakeFolder(f.box.Path("empty-drive"));
  ASSERT_EQ(HostSymlink(HostPathOf(f.box.Path("empty-drive")), mapping), 0) << mapping;
  struct Unmap {
    const std::string& mapping;
    ~Unmap() { HostUnlink(mapping); }
  } unmap{mapping};
  WaitUntilStable("Q:\\");
  WriteFile(f.T("backup.txt"), "backup");
  MakeFolder(f.T("folder"));
  f.RunOn("Q:\\", f.target, 1);
  EXPECT_EQ(Snapshot(f.target), (Tree{"backup.txt=backup", "folder/"}));
  const FailureReport& report = f.result.failures;
  ASSERT_EQ(report.items.size(), 1u) << FailureList(report);
  EXPECT_EQ(report.items[0].action, FailureAction::kKept) << FailureList(report);
}

}  // namespace
