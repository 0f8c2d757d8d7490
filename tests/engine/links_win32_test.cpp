// Links of the host under wine, where Windows programs see them as they see junctions: a delete
// never goes through one, and a copy never reads through one swapped in while the job runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "common/host_files_win32.h"
#include "engine/paths.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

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
  f.Run(1);
  for (const std::string& victim : victims) {
    EXPECT_EQ(Snapshot(victim), (Tree{"precious.txt=precious"})) << victim;
  }
  EXPECT_EQ(PathExists(f.T("d\\file.txt")), 0);
  EXPECT_EQ(PathExists(f.T("d\\sub\\deeper\\file.txt")), 0);
  // Wine resolves a host's link whenever it is opened, so the link itself cannot be removed by a
  // Windows program: it stays, and is reported.
  EXPECT_GE(f.result.failures.count, 1u);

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

// A link is an entry of its own kind, on 1 and several threads, over three runs each: a link in
// the source is passed over and listed so, never a failure; a link in the target where the source
// has a folder is kept and reported (here the host's link cannot be removed as itself, so it is
// reported with Synchronize Target too); nothing is ever written or deleted through one.
class LinkKinds : public HostLinks, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    HostLinks::SetUp();
    f.threads = GetParam();
    MakeFolder(victim);
    WriteFile(victim + "\\precious.txt", "precious");
  }
  // Runs three times; each run must report the same and leave the victim as it was.
  void RunThrice(int synchronize, const std::vector<std::string>& failures,
                 const std::vector<std::string>& passedOver) {
    for (int run = 1; run <= 3; ++run) {
      const std::string where = " in run " + std::to_string(run);
      f.Run(synchronize);
      EXPECT_EQ(FailureLines(f.result.failures), failures) << where;
      EXPECT_EQ(FailureLines(f.result.passedOver), passedOver) << where;
      EXPECT_EQ(Snapshot(victim), (Tree{"precious.txt=precious"})) << where;
      EXPECT_EQ(CopyTempVisible(f.target), 0) << where;
    }
  }
  const std::string victim = f.box.Path("victim");
};

TEST_P(LinkKinds, ALinkInTheSourceIsPassedOverAndNoFailure) {
  MakeFolder(f.S("real"));
  WriteFile(f.S("real\\file.txt"), "real");
  Link(f.S("link"), victim);
  Link(f.S("real\\inner"), victim);
  for (const int synchronize : {0, 1}) {
    RunThrice(synchronize, {},
              {"0 0 link: link, not followed", "0 0 real\\inner: link, not followed"});
    EXPECT_EQ(Snapshot(f.target), (Tree{"real/", "real/file.txt=real"}));
  }
}

TEST_P(LinkKinds, ALinkInTheTargetWhereTheSourceHasAFolderIsKept) {
  MakeFolder(f.S("docs"));
  WriteFile(f.S("docs\\a.txt"), "a");
  WriteFile(f.S("top.txt"), "top");
  Link(f.T("docs"), victim);
  RunThrice(0,
            {"4 1 docs: the target has a link where the source has a folder; only Synchronize "
             "Target replaces it"},
            {});
  RunThrice(1,
            {"3 1 docs: it is a link, which this system opens as what it leads to, so it "
             "cannot be removed as itself here and stays as it is"},
            {});
  EXPECT_EQ(ReadFile(f.T("top.txt")), "top");
}

TEST_P(LinkKinds, ALinkInTheTargetTheSourceLacksIsNeverFollowed) {
  WriteFile(f.S("top.txt"), "top");
  Link(f.T("gone"), victim);
  RunThrice(0, {}, {});
  RunThrice(1,
            {"3 1 gone: it is a link, which this system opens as what it leads to, so it cannot "
             "be removed as itself here and stays as it is"},
            {});
}

// A volume mounted in a folder is a reparse point the walks do not enter, as a link is; wine makes
// none, so a link of the host stands in for one. Its counterpart in the target keeps all it holds,
// the volume away (the job is told so, and says so) or answering (a link passed over, as a
// junction is, backs nothing up in its place, so the backup's folder is not emptied for it).
TEST_P(LinkKinds, AMountedFolderKeepsItsBackupWhetherItsVolumeAnswersOrNot) {
  for (const int away : {1, 0}) {
    SCOPED_TRACE(away ? "volume away" : "a plain link");
    MakeFolder(f.S("media"));
    Link(f.S("media\\disk"), victim);
    MakeFolder(f.T("media"));
    MakeFolder(f.T("media\\disk"));
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      WriteFile(f.T("media\\disk\\") + name, name);
    f.unmounted = away ? std::vector<std::string>{"media\\disk"} : std::vector<std::string>{};
    f.Run(1);
    EXPECT_EQ(Snapshot(f.T("media\\disk")).size(), 3u);
    if (away) {
      ASSERT_EQ(f.result.failures.count, 1u) << FailureList(f.result.failures);
      EXPECT_EQ(f.result.failures.items[0].action, FailureAction::kKeptNotMounted);
      EXPECT_EQ(f.result.failures.items[0].path, "media\\disk");
      EXPECT_EQ(f.result.heldNotMounted, 1u);
    } else {
      EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
    }
    EXPECT_EQ(Snapshot(victim), (Tree{"precious.txt=precious"}));
    HostUnlink(links.back());
    links.pop_back();
    RemoveTree(f.S("media"));
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, LinkKinds, testing::Values(1, 8), [](const auto& caseInfo) {
  return std::to_string(caseInfo.param) + "threads";
});

}  // namespace
