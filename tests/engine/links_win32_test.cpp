// Links of the host under wine, where Windows programs see them as they see junctions: a delete
// never goes through one, a copy never reads through one swapped in while the job runs, and an
// empty drive as the source empties no backup.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/host_files_win32.h"
#include "engine/paths.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

void WaitUntilStable(const std::string& root, DWORD& serial, DWORD& again) {
  for (int attempt = 0; attempt < 40 && serial != again; ++attempt) {
    GetVolumeInformationA(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    Sleep(50);
    GetVolumeInformationA(root.c_str(), nullptr, 0, &again, nullptr, nullptr, nullptr, 0);
  }
}

class HostLinks : public testing::Test {
 protected:
  void SetUp() override {
    if (HostPathOf(f.box.Root()).empty()) GTEST_SKIP() << "needs wine, to make a host's link";
  }
  void TearDown() override {
    for (const std::string& link : links) HostUnlink(link);
  }
  // A link of the host at `link` leading to the folder `target`.
  void Link(const std::string& link, const std::string& target) {
    const size_t cut = link.rfind('\\');
    const std::string hostLink = HostPathOf(link.substr(0, cut)) + "/" + link.substr(cut + 1);
    ASSERT_EQ(HostSymlink(HostPathOf(target), hostLink), 0) << hostLink;
    links.push_back(hostLink);
  }
  WalkFixture f;
  std::vector<std::string> links;
};

// A target folder that the source no longer has, holding a link to another folder right inside
// and one two levels down: the prune deletes what is really inside, never what the links lead to.
TEST_F(HostLinks, ADeleteNeverReachesThroughALink) {
  const std::string victims[] = {f.box.Path("victim"), f.box.Path("victim-deeper")};
  for (const std::string& victim : victims) {
    MakeFolder(victim);
    WriteFile(victim + "\\precious.txt", "precious");
  }
  MakeFolder(f.T("d"));
  WriteFile(f.T("d/file.txt"), "x");
  Link(f.T("d\\nested"), victims[0]);
  MakeFolder(f.T("d/sub"));
  MakeFolder(f.T("d/sub/deeper"));
  WriteFile(f.T("d/sub/deeper/file.txt"), "x");
  Link(f.T("d\\sub\\deeper\\link"), victims[1]);
  WriteFile(f.S("kept.txt"), "kept");
  ClearFailures();
  f.Run(1);
  for (const std::string& victim : victims) {
    EXPECT_EQ(Snapshot(victim), (Tree{"precious.txt=precious"})) << victim;
  }
  EXPECT_EQ(PathExists(f.T("d\\file.txt")), 0);
  EXPECT_EQ(PathExists(f.T("d\\sub\\deeper\\file.txt")), 0);
  // Wine resolves a host's link whenever it is opened, so the link itself cannot be removed by a
  // Windows program: it stays, and is reported.
  EXPECT_GE(FailureCount(), 1u);

  // The delete of a whole path, as the shell's delete is asked for one.
  ShellDelete(f.T("d"));
  for (const std::string& victim : victims) {
    EXPECT_EQ(Snapshot(victim), (Tree{"precious.txt=precious"})) << victim;
  }
}

// Another process swaps a source folder with a link to a folder the backup must never hold, in a
// loop, while jobs run: whatever each job copies, nothing of that folder reaches the target.
TEST_F(HostLinks, NothingIsReadThroughALinkSwappedInMidJob) {
  MakeFolder(f.box.Path("protected"));
  MakeFolder(f.S("sub"));
  for (int i = 0; i < 60; ++i) {
    std::string name = "f";
    name.append(std::to_string(i)).append(".txt");
    WriteFile(f.box.Path("protected\\" + name), "secret");
    WriteFile(f.S("sub\\" + name), "public");
  }
  Link(f.S("evil"), f.box.Path("protected"));
  const std::string sub = HostPathOf(f.S("sub"));
  const std::string evil = HostPathOf(f.source) + "/evil";
  const std::string aside = HostPathOf(f.source) + "/aside";
  std::atomic<bool> stop(false);
  std::atomic<long> swaps(0);
  std::thread swapper([&] {
    while (!stop) {
      HostRename(sub, aside);
      HostRename(evil, sub);
      HostRename(sub, evil);
      HostRename(aside, sub);
      ++swaps;
    }
  });
  int leaked = 0;
  for (int run = 0; run < 8; ++run) {
    RemoveTree(f.target);
    MakeFolder(f.target);
    f.Run(0);
    for (const std::string& entry : Snapshot(f.target)) {
      if (entry.find("secret") != std::string::npos) ++leaked;
    }
  }
  stop = true;
  swapper.join();
  // The swapper ran through the jobs; links are put back where they were for the tear-down.
  EXPECT_GT(swaps.load(), 100);
  EXPECT_EQ(leaked, 0);
}

// A drive letter for an empty folder: its root lists nothing at all, not even "." and "..", and
// is an empty source, so the backup is kept and the job says so.
// Disabled: under a loaded machine wine once timed out and once took the new drive for a
// replaced root; it passes when run alone (--gtest_also_run_disabled_tests).
TEST_F(HostLinks, DISABLED_AnEmptyDriveAsTheSourceKeepsTheBackup) {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "needs the wine prefix's folder";
  const DWORD used = GetLogicalDrives();
  char letter = 'P';
  while (letter <= 'W' && (used & (1u << (letter - 'A')))) ++letter;
  ASSERT_LE(letter, 'W') << "no free drive letter";
  MakeFolder(f.box.Path("empty-drive"));
  std::string mapping = prefix;
  mapping += "/dosdevices/";
  mapping += static_cast<char>(letter - 'A' + 'a');
  mapping += ':';
  ASSERT_EQ(HostSymlink(HostPathOf(f.box.Path("empty-drive")), mapping), 0) << mapping;
  links.push_back(mapping);
  // Wine learns of a new drive in its own time: the job starts once the drive answers alike twice.
  std::string root = "?:\\";
  root[0] = letter;
  DWORD serial = 0, again = 1;
  WaitUntilStable(root, serial, again);
  WriteFile(f.T("backup.txt"), "backup");
  MakeFolder(f.T("folder"));
  std::string source = "?:\\";
  source[0] = letter;
  std::string target = f.target;
  ClearFailures();
  CopyChangedFiles(source, target);
  CopyTree(source, target);
  PruneTarget(target, source);
  EXPECT_EQ(Snapshot(f.target), (Tree{"backup.txt=backup", "folder/"}));
  const FailureReport report = Failures();
  ASSERT_EQ(report.items.size(), 1u) << FailureList();
  EXPECT_EQ(report.items[0].action, kFailKept);
}

}  // namespace
