/*
 * Mounts a 20 MiB memory disk over the target folder and backs up 30 MiB of source files onto it.
 * The test checks that the first full-disk failure ends the copying with a single stop item. It
 * also checks that the prune still deletes the stale target file and that only whole copies are
 * left. SmallDisk's constructor and destructor bracket the mount, so it is undone even when an
 * assertion ends the test early.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

// A small memory disk mounted over a folder for the life of the object.
class SmallDisk {
 public:
  SmallDisk(const std::string& folder, const char* size) : folder_(folder) {
    const std::string options = std::string("size=") + size;
    // The errno of a failed mount is kept, so the test can tell a missing privilege (EPERM,
    // skipped) from any other failure.
    error_ = mount("plivex-test", folder.c_str(), "tmpfs", 0, options.c_str()) == 0 ? 0 : errno;
  }
  ~SmallDisk() {
    // Only a mount that succeeded is undone; MNT_DETACH lets the unmount go ahead even if
    // something in the folder is still open.
    if (error_ == 0) umount2(folder_.c_str(), MNT_DETACH);
  }
  int Error() const { return error_; }

 private:
  std::string folder_;
  int error_;
};

TEST(DiskFull, TheFirstCopyThatFindsTheDiskFullStopsTheCopyingAndThePruneStillFreesSpace) {
  WalkFixture f;
  SmallDisk disk(f.target, "20m");
  if (disk.Error() == EPERM) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_EQ(disk.Error(), 0) << std::strerror(disk.Error());
  const std::string mib(1 << 20, 'm');
  // Thirty files of 1 MiB each make 30 MiB against 20 MiB of room, so the disk fills partway
  // through. Names f100 to f129 all have four characters, so every snapshot entry has the same
  // length.
  for (int i = 0; i < 30; ++i) WriteFile(f.S("f" + std::to_string(100 + i)), mib);
  WriteFile(f.T("stale.bin"), std::string(2 << 20, 's'));

  const JobResult& result = f.Run(1);

  EXPECT_EQ(result.end, JobEnd::kDiskFull);
  ASSERT_EQ(result.failures.count, 1u) << "one item, however many files were still to come";
  EXPECT_EQ(result.failures.items[0].action, FailureAction::kStopped);
  EXPECT_EQ(result.failures.items[0].side, FailureSide::kTarget);
  EXPECT_EQ(result.failures.items[0].path, "");
  EXPECT_GT(result.counts.filesCopied, 10u);
  EXPECT_LT(result.counts.filesCopied, 30u);
  EXPECT_EQ(result.counts.entriesDeleted, 1u) << "the prune still ran";
  // Every file in the target is a whole copy; no temporary stays.
  const Tree target = Snapshot(f.target);
  // Snapshot lists only the copied files, so a leftover temporary or any other extra entry would
  // make the sizes differ.
  EXPECT_EQ(target.size(), result.counts.filesCopied);
  for (const std::string& entry : target) {
    EXPECT_EQ(entry.size(), std::string("f100=").size() + mib.size()) << entry.substr(0, 8);
  }
}

}  // namespace
