// The window's two guards on Synchronize Target: a run that would delete most of the target asks
// first, and a source folder whose disk is not mounted keeps its backup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/loop_disk_posix.h"
#include "gtk_e2e/e2e_fixture.h"

using GtkGuardTest = GtkE2eTest;

namespace {

// The target's top holds a folder of 20 files and five more files the source never had: 26
// entries to delete, next to the one file the source has.
void MakeUnrelatedTarget(PlivexSandbox& box) {
  box.WriteFile("src/notes.txt", "notes");
  box.MakeFolder("dst/Holiday videos");
  for (int i = 0; i < 20; ++i) box.WriteFile("dst/Holiday videos/v" + std::to_string(i), "v");
  for (int i = 1; i <= 5; ++i) box.WriteFile("dst/film" + std::to_string(i) + ".mkv", "f");
}

std::vector<std::string> UnrelatedTree() {
  std::vector<std::string> tree = {"Holiday videos"};
  for (int i = 0; i < 20; ++i) tree.push_back("Holiday videos/v" + std::to_string(i));
  for (int i = 1; i <= 5; ++i) tree.push_back("film" + std::to_string(i) + ".mkv");
  tree.push_back("notes.txt");
  std::sort(tree.begin(), tree.end());
  return tree;
}

}  // namespace

// No is the default: Return keeps everything, the copy still goes ahead and the job ends with
// its kept items told; the next run's Yes deletes them, and the record names each.
TEST_F(GtkGuardTest, ARunThatWouldDeleteMostOfTheTargetAsksFirstAndOnlyYesDeletes) {
  ConfigureFolders(1, 0, 0);
  MakeUnrelatedTarget(box_);
  const std::string question =
      "26 items in the target are not in the source and would be deleted for good, among "
      "them:\r\n\r\n" +
      Target() + "Holiday videos/\r\n" + Target() + "film1.mkv\r\n" + Target() + "film2.mkv\r\n" +
      Target() + "film3.mkv\r\n" + Target() + "film4.mkv\r\n\r\nDelete them?";
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);

  x_.Key(window, "alt+p");
  Answer(question, "Return");
  const Window told = x_.WaitForWindow(pid_, "Plivex", true);
  ASSERT_NE(told, 0u) << "the kept entries were not told";
  const std::string text = MessageText(told);
  EXPECT_NE(text.find("kept 26 entries in " + Target() +
                      ": the source lacks most of the backup; run plivex x --confirm-deletes to "
                      "delete them"),
            std::string::npos)
      << text;
  x_.Key(told, "Return");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(told); }));
  EXPECT_EQ(box_.ListTree("dst"), UnrelatedTree());
  EXPECT_EQ(box_.ReadFile("dst/notes.txt"), "notes") << "the copy went ahead";

  x_.Key(window, "alt+p");
  Answer(question, "alt+y");
  // The title was the working one since before the question: back to idle, the job has ended.
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.Title(window) == "Plivex"; }));
  EXPECT_EQ(box_.ListTree("dst"), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(x_.FindWindow(pid_, "Plivex", true), 0u) << "a job that did everything says nothing";
  const std::string record = box_.ReadFile("state/plivex/last-run.log");
  for (const std::string& line :
       {"deleted " + Target() + "Holiday videos/ (21 entries)\n",
        "deleted " + Target() + "film1.mkv\n", "deleted " + Target() + "film5.mkv\n"}) {
    EXPECT_NE(record.find(line), std::string::npos) << line << "not in the record:\n" << record;
  }
  CloseAndExpectExit(window);
}

// With Auto Exit nobody is there after the job: the No ends it as a job with kept items.
TEST_F(GtkGuardTest, WithAutoExitTheAnswerNoEndsTheProgramAsAJobWithKeptItems) {
  ConfigureFolders(1, 0, 1);
  MakeUnrelatedTarget(box_);
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Key(window, "alt+p");
  const Window question = x_.WaitForWindow(pid_, "Plivex", true);
  ASSERT_NE(question, 0u) << "no question";
  x_.Key(question, "Return");
  EXPECT_EQ(box_.WaitForExit(pid_), 1) << box_.Output();
  EXPECT_EQ(box_.ListTree("dst"), UnrelatedTree());
}

// A subfolder of the source is the mount point of a disk that is not mounted now: its bare
// folder (a marker file in it) is no source whose files were deleted. Known from the job's memory
// of the last run, and from fstab alone (the program sees the test's fstab in a mount namespace
// of its own); in an automatic run and at the window alike.
TEST_F(GtkGuardTest, ASourceFolderWhoseDiskIsNotMountedKeepsItsBackup) {
  const std::string missing = LoopDevicesMissing();
  if (!missing.empty()) GTEST_SKIP() << "loop devices unavailable: " << missing;
  if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/unshare (util-linux)";
  ConfigureFolders(1, 0, 1);
  // More besides the disk than on it: without its own guard, the most-of-the-target one would not
  // hold the disk's backup back.
  box_.WriteFile("src/notes.txt", "notes");
  box_.MakeFolder("src/docs");
  for (int i = 0; i < 40; ++i) box_.WriteFile("src/docs/d" + std::to_string(i), "d");
  LoopDisk disk(box_.Path("media.img"));
  ASSERT_TRUE(disk.Ready()) << "could not make the image";
  const std::string media = Source() + "media/disk";
  ASSERT_TRUE(disk.MountAt(media));
  std::filesystem::remove_all(media + "/lost+found");
  for (int i = 0; i < 30; ++i) box_.WriteFile("src/media/disk/v" + std::to_string(i), "v");
  pid_ = box_.Start({"x"}, x_.name());
  ASSERT_EQ(box_.WaitForExit(pid_), 0) << box_.Output();
  const std::vector<std::string> backup = box_.ListTree("dst");
  ASSERT_EQ(backup.size(), 74u) << "the backup holds the disk's files too";
  ASSERT_TRUE(box_.Exists("state/plivex/last-run.mounts")) << "the run remembered the disk";

  ASSERT_TRUE(disk.Unmount(media, 0));
  box_.WriteFile("src/media/disk/NOT-MOUNTED", "bare");
  box_.WriteFile("fstab",
                 "/dev/sda1 / ext4 defaults 0 1\n/dev/loop9 " + media + " ext4 noauto 0 2\n");
  const std::string kept =
      "kept " + Target() + "media/disk: not deleted, the disk mounted here is not mounted";
  const struct {
    const char* what;
    int fromFstab;  // else remembered
    int atWindow;   // the Run button, Auto Exit off; else plivex x with Auto Exit
  } cases[] = {{"remembered, plivex x", 0, 0}, {"from fstab, at the window", 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fromFstab) {
      std::filesystem::remove(box_.Path("state/plivex/last-run.mounts"));
      box_.StartThrough({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                         "mount --bind \"$0\" /etc/fstab && exec \"$@\"", box_.Path("fstab")});
    }
    box_.WriteSettings(Source(), Target(), 1, 0, c.atWindow ? 0 : 1);
    if (c.atWindow) {
      const Window window = StartWindow();
      ASSERT_NE(window, 0u);
      x_.Key(window, "alt+p");
      const Window told = x_.WaitForWindow(pid_, "Plivex", true);
      ASSERT_NE(told, 0u) << "the kept folder was not told";
      const std::string text = MessageText(told);
      EXPECT_NE(text.find(kept), std::string::npos) << text;
      x_.Key(told, "Return");
      EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(told); }));
      CloseAndExpectExit(window);
    } else {
      pid_ = box_.Start({"x"}, x_.name());
      EXPECT_EQ(box_.WaitForExit(pid_), 1) << box_.Output();
    }
    box_.StartThrough({});
    const std::vector<std::string> now = box_.ListTree("dst");
    for (const std::string& name : backup) {
      EXPECT_TRUE(std::find(now.begin(), now.end(), name) != now.end())
          << name << " left the backup";
    }
    EXPECT_NE(box_.ReadFile("state/plivex/last-run.log").find(kept), std::string::npos)
        << box_.ReadFile("state/plivex/last-run.log");
  }
}
