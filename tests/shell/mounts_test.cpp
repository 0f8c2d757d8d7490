// Synchronizing jobs on real disks (loop-mounted ext4 images) meeting the everyday mistakes and
// accidents that would lose data: a source inside its target, a source disk that is not
// mounted, and a source or target disk unmounted while the job runs. Each leaves the source and
// the backup byte-identical and says what happened.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/loop_disk_posix.h"
#include "job/messages.h"
#include "shell/headless_run.h"
#include "shell/stderr_lines.h"

namespace {

// Everything below the folder, byte for byte: kind, mode, size, last-write time and a digest of
// the contents. A copy does not carry folder times over, so comparing two trees leaves them out.
std::vector<std::string> TreeState(const std::string& folder, int folderTimes = 1) {
  std::vector<std::string> state;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    struct stat st;
    lstat(entry.path().c_str(), &st);
    std::ostringstream line;
    line << fs::relative(entry.path(), folder).string() << " mode " << std::oct << st.st_mode
         << std::dec << " size " << st.st_size;
    if (folderTimes || !S_ISDIR(st.st_mode)) {
      line << " time " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    }
    if (S_ISREG(st.st_mode)) {
      line << " digest " << std::hash<std::string>()(ReadFile(entry.path().string()));
    }
    state.push_back(line.str());
  }
  std::sort(state.begin(), state.end());
  return state;
}

void WriteTimed(const std::string& path, const std::string& content, time_t time) {
  WriteFileText(path, content);
  const struct timespec times[2] = {{time, 0}, {time, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A source disk and a backup disk made by a first synchronizing run, in the run's folder.
class MountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = LoopDevicesMissing();
    if (!missing.empty()) GTEST_SKIP() << "loop devices unavailable: " << missing;
    sourceDisk = std::make_unique<LoopDisk>(run.temp.Path("source.img"));
    targetDisk = std::make_unique<LoopDisk>(run.temp.Path("target.img"));
    ASSERT_TRUE(sourceDisk->Ready() && targetDisk->Ready()) << "could not make the images";
    ASSERT_TRUE(sourceDisk->MountAt(source) && targetDisk->MountAt(target));
    fs::create_directories(source + "photos/2024");
    WriteTimed(source + "photos/2024/beach.jpg", std::string(200000, 'b'), 1700000000);
    WriteTimed(source + "notes.txt", "notes", 1700000000);
    fs::remove_all(source + "lost+found");
    fs::remove_all(target + "lost+found");
    UseSettings(source, target);
    ASSERT_EQ(run.Run({"x"}), 0) << run.errorOutput;
    ASSERT_EQ(TreeState(target, 0), TreeState(source, 0)) << "the first run made the backup";
  }
  void TearDown() override {
    // The disks go first: the run's folder holds their images and mount points.
    targetDisk.reset();
    sourceDisk.reset();
  }
  void UseSettings(const std::string& from, const std::string& to) {
    WriteFileText(run.SettingsPath(), run.Settings(1, 0, from, to));
  }
  // Starts the job held at its first copy, waiting until it is there.
  void StartHeldAtFirstCopy() {
    run.HoldCopies();
    run.Start({"x"});
    ASSERT_TRUE(run.WaitAtCopyGate()) << "the job never reached a copy";
  }

  HeadlessRun run;
  std::string source = run.temp.Path("source-disk/");
  std::string target = run.temp.Path("target-disk/");
  std::unique_ptr<LoopDisk> sourceDisk;
  std::unique_ptr<LoopDisk> targetDisk;
};

TEST_F(MountsTest, ASourceInsideItsTargetIsRefused) {
  // The photos moved onto the backup disk, and the job now backs them up into the disk's root.
  fs::create_directories(target + "photos");
  WriteTimed(target + "photos/new.jpg", "new", 1700000100);
  const std::vector<std::string> before = TreeState(target);
  UseSettings(target + "photos/", target);
  EXPECT_EQ(run.Run({"x"}), 3) << "a refused automatic run did not run";
  EXPECT_EQ(run.errorOutput,
            HeadlessMessageText(kFoldersOverlapMessage, target + "photos/ and " + target));
  EXPECT_EQ(TreeState(target), before);
}

TEST_F(MountsTest, AnUnmountedSourceDiskNeverEmptiesTheBackup) {
  const std::vector<std::string> sourceBefore = TreeState(source);
  const std::vector<std::string> backupBefore = TreeState(target);
  ASSERT_TRUE(sourceDisk->Unmount(source, 0));
  ASSERT_TRUE(fs::is_empty(source)) << "the bare mount point";
  // The first run remembered the source's disk: its bare mount point is known for what it is.
  EXPECT_EQ(run.Run({"x"}), 1);
  EXPECT_EQ(run.errorOutput,
            "Plivex: kept " + target + ": not deleted, the disk mounted here is not mounted\n");
  EXPECT_EQ(TreeState(target), backupBefore);
  // Without that memory, the empty source root still keeps it.
  fs::remove(run.temp.Path("state/plivex/last-run.mounts"));
  EXPECT_EQ(run.Run({"x"}), 1);
  EXPECT_NE(run.errorOutput.find("Plivex: kept " + target +
                                 ": not deleted, the source folder is empty\n"),
            std::string::npos)
      << run.errorOutput;
  EXPECT_EQ(TreeState(target), backupBefore);
  ASSERT_TRUE(sourceDisk->MountAt(source));
  EXPECT_EQ(TreeState(source), sourceBefore);
}

TEST_F(MountsTest, ADiskUnmountedWhileTheJobRunsStopsItWithBothSidesAsTheyWere) {
  struct Case {
    const char* what;
    int unmountTarget;  // else the source
  };
  for (const Case c : {Case{"source disk", 0}, Case{"target disk", 1}}) {
    SCOPED_TRACE(c.what);
    // A changed file to copy and a stale one to delete: the job has work of both kinds.
    WriteTimed(source + "notes.txt", "changed notes", 1700000200);
    WriteTimed(target + "stale.txt", "stale", 1700000000);
    const std::vector<std::string> sourceBefore = TreeState(source);
    const std::vector<std::string> backupBefore = TreeState(target);
    StartHeldAtFirstCopy();
    const std::string unmounted = c.unmountTarget ? target : source;
    LoopDisk& disk = c.unmountTarget ? *targetDisk : *sourceDisk;
    ASSERT_TRUE(disk.Unmount(unmounted, 1));
    run.ReleaseCopies();
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_NE(run.errorOutput.find("Plivex: stopped at " + unmounted +
                                   ": the folder is no longer the one the job started with"),
              std::string::npos)
        << run.errorOutput;
    EXPECT_TRUE(fs::is_empty(unmounted)) << "nothing was written into the bare mount point";
    ASSERT_TRUE(disk.MountAt(unmounted));
    EXPECT_EQ(TreeState(source), sourceBefore);
    EXPECT_EQ(TreeState(target), backupBefore);
    run.extraEnvironment.clear();
  }
}

}  // namespace

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// A source folder that is the mount point of a disk that is not mounted: the bare folder (with a
// marker file in it) is no source whose files were deleted, and the backup keeps them. Known from
// the job's memory of the last run, and from fstab alone; a mount point removed with its disk, as
// some mounters do, is no deleted source folder either.
TEST_F(MountsTest, ASourceFolderWhoseDiskIsNotMountedKeepsItsBackup) {
  LoopDisk mediaDisk(run.temp.Path("media.img"));
  ASSERT_TRUE(mediaDisk.Ready());
  const std::string media = source + "media/disk";
  ASSERT_TRUE(mediaDisk.MountAt(media));
  fs::remove_all(media + "/lost+found");
  for (int i = 0; i < 30; ++i) WriteTimed(media + "/v" + std::to_string(i), "v", 1700000000);
  ASSERT_EQ(run.Run({"x"}), 0) << run.errorOutput;
  const std::vector<std::string> backup = TreeState(target);
  ASSERT_EQ(backup.size(), 36u) << "the backup holds the media disk too";
  const std::string fstab = run.temp.Path("fstab");
  WriteFileText(fstab, "/dev/sda1 / ext4 defaults 0 1\n/dev/loop9 " + media + " ext4 noauto 0 2\n" +
                           "/dev/loop8 " + source.substr(0, source.size() - 1) +
                           " ext4 noauto 0 2\n");

  struct Case {
    const char* what;
    int root;       // the source's own disk, else the one mounted inside it
    int fromFstab;  // the job's memory of its mount points is gone
    int removed;    // the subfolder went with its disk
  };
  const Case cases[] = {{"subfolder, remembered", 0, 0, 0},
                        {"subfolder, from fstab", 0, 1, 0},
                        {"subfolder removed, remembered", 0, 0, 1},
                        {"subfolder removed, from fstab", 0, 1, 1},
                        {"root, remembered", 1, 0, 0},
                        {"root, from fstab", 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(mediaDisk.Unmount(media, 0));
    if (c.root) {
      ASSERT_TRUE(sourceDisk->Unmount(source, 0));
    }
    if (c.removed) {
      ASSERT_TRUE(fs::remove(media));
    } else {
      fs::create_directories(c.root ? source : media);
      WriteTimed((c.root ? source : media + "/") + "NOT-MOUNTED", "bare", 1700000300);
    }
    if (c.fromFstab) {
      fs::remove(run.temp.Path("state/plivex/last-run.mounts"));
      // The program sees the test's fstab in a mount namespace of its own.
      run.RunThrough({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                      "mount --bind \"$0\" /etc/fstab && exec \"$@\"", fstab});
    }
    EXPECT_EQ(run.Run({"x"}), 1);
    const std::string kept = c.root ? target : target + "media/disk";
    EXPECT_EQ(run.errorOutput,
              "Plivex: kept " + kept + ": not deleted, the disk mounted here is not mounted\n");
    for (const std::string& line : backup) {
      const std::string name = line.substr(0, line.find(' '));
      EXPECT_TRUE(fs::exists(target + name)) << name << " left the backup";
    }
    run.RunThrough({});
    fs::remove((c.root ? source : media + "/") + "NOT-MOUNTED");
    fs::create_directories(media);
    if (c.root) {
      ASSERT_TRUE(sourceDisk->MountAt(source));
    }
    ASSERT_TRUE(mediaDisk.MountAt(media));
    fs::remove(target + (c.root ? "NOT-MOUNTED" : "media/disk/NOT-MOUNTED"));
    // Mounted again, a run brings the memory back for the next case.
    ASSERT_EQ(run.Run({"x"}), 0) << run.errorOutput;
  }
}

// A wrong target: the top folder of a disk that holds other things. An automatic run keeps them
// with one line and exit 1; --confirm-deletes deletes them, and -v and the record name each.
TEST_F(MountsTest, AWrongTargetKeepsWhatElseIsOnItsDiskUntilConfirmed) {
  fs::create_directories(target + "Holiday videos/2019");
  for (int i = 0; i < 30; ++i) {
    WriteTimed(target + "Holiday videos/2019/v" + std::to_string(i), "v", 1700000000);
  }
  fs::create_directory(target + "lost+found");
  const std::string newSource = source + "photos/2024/";
  UseSettings(newSource, target);
  EXPECT_EQ(run.Run({"x"}), 1);
  // notes.txt, photos/ with 2, lost+found and the videos with 31: all of the disk but one file.
  EXPECT_EQ(run.errorOutput, "Plivex: kept 37 entries in " + target +
                                 ": the source lacks most of the backup; run plivex x "
                                 "--confirm-deletes to delete them\n");
  EXPECT_TRUE(fs::exists(target + "Holiday videos/2019/v29"));
  EXPECT_TRUE(fs::exists(target + "lost+found"));
  EXPECT_EQ(ReadFile(target + "beach.jpg").size(), 200000u) << "the copy went ahead";

  EXPECT_EQ(run.Run({"x", "--confirm-deletes", "-v"}), 0) << run.errorOutput;
  const std::vector<std::string> deleted = {"deleted " + target + "Holiday videos/ (32 entries)",
                                            "deleted " + target + "lost+found/ (1 entry)",
                                            "deleted " + target + "notes.txt",
                                            "deleted " + target + "photos/ (3 entries)"};
  std::vector<std::string> told;
  for (const std::string& line : LinesOf(run.errorOutput)) {
    if (line.rfind("Plivex: deleted ", 0) == 0) told.push_back(line.substr(8));
  }
  EXPECT_EQ(told, deleted) << run.errorOutput;
  const std::vector<std::string> record =
      LinesOf(ReadFile(run.temp.Path("state/plivex/last-run.log")));
  ASSERT_GE(record.size(), deleted.size());
  EXPECT_EQ(
      std::vector<std::string>(record.end() - static_cast<long>(deleted.size()), record.end()),
      deleted);
  EXPECT_EQ(TreeState(target, 0), TreeState(newSource, 0));
}

// A preview leaves the backup as it was, to the times and modes, writes no record, settings or
// memory, and lists exactly what the next real run does.
TEST_F(MountsTest, APreviewChangesNothingAndListsWhatTheRunThenDoes) {
  WriteTimed(source + "notes.txt", "changed notes", 1700000200);
  fs::create_directories(source + "new/deeper");
  WriteTimed(source + "new/deeper/a.txt", "a", 1700000000);
  fs::create_directories(target + "stale/inner");
  WriteTimed(target + "stale/inner/x", "x", 1700000000);
  WriteTimed(target + "stale.txt", "s", 1700000000);
  chmod((target + "notes.txt").c_str(), 0600);
  const std::vector<std::string> before = TreeState(target);
  const std::string settingsBefore = ReadFile(run.SettingsPath());
  struct stat settingsStat;
  ASSERT_EQ(stat(run.SettingsPath().c_str(), &settingsStat), 0);
  const std::string recordBefore = ReadFile(run.temp.Path("state/plivex/last-run.log"));
  const std::string memoryBefore = ReadFile(run.temp.Path("state/plivex/last-run.mounts"));
  ASSERT_FALSE(memoryBefore.empty()) << "the first run remembered the source's disk";

  EXPECT_EQ(run.Run({"x", "--dry-run"}), 0) << run.errorOutput;
  EXPECT_EQ(run.errorOutput, "");
  std::vector<std::string> preview = LinesOf(run.output);
  ASSERT_FALSE(preview.empty());
  const std::string summary = preview.back();
  preview.pop_back();
  EXPECT_EQ(preview, (std::vector<std::string>{
                         "create " + target + "new/",
                         "create " + target + "new/deeper/",
                         "copy " + target + "new/deeper/a.txt",
                         "copy " + target + "notes.txt",
                         "delete " + target + "stale/",
                         "delete " + target + "stale.txt",
                     }));
  EXPECT_EQ(run.output.rfind("would copy 2 files, create 2 folders, delete 2 entries and keep 0 "
                             "entries ("),
            run.output.size() - summary.size() - 1);
  EXPECT_EQ(TreeState(target), before);
  EXPECT_EQ(ReadFile(run.SettingsPath()), settingsBefore);
  struct stat settingsAfter;
  ASSERT_EQ(stat(run.SettingsPath().c_str(), &settingsAfter), 0);
  EXPECT_EQ(settingsAfter.st_mtim.tv_nsec, settingsStat.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFile(run.temp.Path("state/plivex/last-run.log")), recordBefore);
  EXPECT_EQ(ReadFile(run.temp.Path("state/plivex/last-run.mounts")), memoryBefore);
  EXPECT_EQ(run.Run({"-n", "x"}), 0) << "-n is the same";
  EXPECT_EQ(LinesOf(run.output).size(), preview.size() + 1);

  // The real run does just that: what it deletes, and what changed in the backup.
  EXPECT_EQ(run.Run({"x", "-v"}), 0) << run.errorOutput;
  std::vector<std::string> done;
  for (const std::string& line : LinesOf(run.errorOutput)) {
    if (line.rfind("Plivex: deleted ", 0) == 0) done.push_back("delete " + line.substr(16));
  }
  const std::vector<std::string> after = TreeState(target);
  for (const std::string& line : after) {
    if (std::find(before.begin(), before.end(), line) != before.end()) continue;
    const std::string name = line.substr(0, line.find(' '));
    if (fs::is_directory(target + name)) {
      // A new folder, or one whose time changed because something went into it.
      if (std::none_of(before.begin(), before.end(),
                       [&name](const std::string& old) { return old.rfind(name + " ", 0) == 0; })) {
        done.push_back("create " + target + name + "/");
      }
    } else {
      done.push_back("copy " + target + name);
    }
  }
  std::vector<std::string> planned = preview;
  for (std::string& line : done) {
    const size_t folder = line.find(" (");
    if (folder != std::string::npos) line.erase(folder);
  }
  std::sort(done.begin(), done.end());
  std::sort(planned.begin(), planned.end());
  EXPECT_EQ(done, planned);
}

}  // namespace
