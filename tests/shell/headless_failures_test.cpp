// A scheduled run that could not do everything says so: a stderr line per item as it happens,
// a summary line last, and exit status 1, on real trees the program can't fully copy.
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "shell/headless_run.h"

namespace {

// A mount over a folder of the test, detached in the destructor even when the test fails.
class MountOver {
 public:
  explicit MountOver(const std::string& path) : path_(path) {}
  ~MountOver() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  // 0, or the errno of the failed mount.
  int Tmpfs(const std::string& options) {
    return Done(mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()));
  }
  // New options for the mounted tmpfs (a larger size), its files kept.
  int Remount(const std::string& options) {
    return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0 ? 0 : errno;
  }
  // The folder itself, read-only from now on.
  int ReadOnly() {
    if (Done(mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr)) != 0) return errno;
    return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0
               ? 0
               : errno;
  }

 private:
  int Done(int result) {
    if (result != 0) return errno;
    mounted_ = 1;
    return 0;
  }
  std::string path_;
  int mounted_ = 0;
};

void WriteSized(const std::string& path, size_t size) {
  std::ofstream file(path, std::ios::binary);
  const std::string block(1 << 16, 'b');
  for (size_t written = 0; written < size; written += block.size()) {
    file.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
}

TEST(HeadlessFailures, UnreadableFileAndFolderAreToldAndTheirBackupIsKept) {
  HeadlessRun run;
  const std::string source = run.temp.Path("source/");
  const std::string target = run.temp.Path("target/");
  WriteFileText(run.temp.Path("source/fine.txt"), "fine");
  WriteFileText(run.temp.Path("source/secret.txt"), "secret");
  fs::create_directory(run.temp.Path("source/closed"));
  WriteFileText(run.temp.Path("source/closed/inner.txt"), "inner");
  fs::create_directory(run.temp.Path("target/closed"));
  WriteFileText(run.temp.Path("target/closed/inner.txt"), "backup of inner");
  WriteFileText(run.SettingsPath(), run.Settings(1, 0, source, target));
  run.AsUnprivilegedUser();
  ASSERT_EQ(chmod(run.temp.Path("source/secret.txt").c_str(), 0), 0);
  ASSERT_EQ(chmod(run.temp.Path("source/closed").c_str(), 0), 0);

  EXPECT_EQ(run.Run({"x"}), 1);

  EXPECT_EQ(run.errorOutput,
            "Plivex: cannot copy " + source + "secret.txt: Permission denied\n" +
                "Plivex: cannot list " + source + "closed: Permission denied\n" + "Plivex: kept " +
                target +
                "closed: not deleted, the source could not be read (Permission denied)\n"
                "Plivex: 3 items could not be copied or deleted; the next run tries them again\n");
  EXPECT_EQ(ReadFile(run.temp.Path("target/fine.txt")), "fine") << "the walk goes on";
  EXPECT_FALSE(fs::exists(run.temp.Path("target/secret.txt")));
  EXPECT_EQ(ReadFile(run.temp.Path("target/closed/inner.txt")), "backup of inner");
}

// A 20 MiB backup disk and 48 MiB to copy: the job stops at the first "no space", says so in one
// line, still deletes what the source lacks (that frees space), and ends as a failed job.
TEST(HeadlessFailures, AFullTargetDiskStopsTheCopyInOneLineAndStillPrunes) {
  HeadlessRun run;
  const std::string source = run.temp.Path("source/");
  const std::string target = run.temp.Path("target/");
  MountOver disk(target);
  const int error = disk.Tmpfs("size=20m");
  if (error == EPERM) GTEST_SKIP() << "mounting a small disk needs root";
  ASSERT_EQ(error, 0) << std::strerror(error);
  for (int folder = 0; folder < 4; ++folder) {
    const std::string name = source + "album" + std::to_string(folder) + "/";
    fs::create_directory(name);
    for (int file = 0; file < 6; ++file) WriteSized(name + std::to_string(file) + ".jpg", 2u << 20);
  }
  WriteSized(target + "deleted-from-the-source.bin", 4u << 20);
  WriteFileText(run.SettingsPath(), run.Settings(1, 0, source, target));

  EXPECT_EQ(run.Run({"x"}), 1) << "a failed job";

  EXPECT_EQ(run.errorOutput, "Plivex: stopped at " + target + ": the disk is full\n");
  EXPECT_FALSE(fs::exists(target + "deleted-from-the-source.bin")) << "the prune ran";
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    const fs::path relative = fs::relative(entry.path(), target);
    ASSERT_TRUE(fs::exists(source / relative)) << "no partial or temporary file: " << relative;
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.file_size(), 2u << 20) << "partly written: " << relative;
      ++files;
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_LT(files, 24);

  // With room again, the next run copies the rest.
  ASSERT_EQ(disk.Remount("size=64m"), 0);
  EXPECT_EQ(run.Run({"x"}), 0) << run.errorOutput;
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(fs::file_size(target + "album3/5.jpg"), 2u << 20);
}

TEST(HeadlessFailures, AReadOnlyTargetRefusesCopiesAndDeletes) {
  HeadlessRun run;
  const std::string source = run.temp.Path("source/");
  const std::string target = run.temp.Path("target/");
  WriteFileText(run.temp.Path("source/new.txt"), "new");
  WriteFileText(run.temp.Path("target/stale.txt"), "stale");
  MountOver readOnly(target);
  const int error = readOnly.ReadOnly();
  if (error == EPERM) GTEST_SKIP() << "a read-only bind mount needs root";
  ASSERT_EQ(error, 0) << std::strerror(error);
  WriteFileText(run.SettingsPath(), run.Settings(1, 0, source, target));

  EXPECT_EQ(run.Run({"x"}), 1);

  // The copy failed writing the target, so the line names the target's file.
  EXPECT_EQ(run.errorOutput,
            "Plivex: cannot copy " + target + "new.txt: Read-only file system\n" +
                "Plivex: cannot delete " + target + "stale.txt: Read-only file system\n" +
                "Plivex: 2 items could not be copied or deleted; the next run tries them again\n");
  EXPECT_EQ(ReadFile(run.temp.Path("target/stale.txt")), "stale");
}

// A failure names the side that refused: the target's path when the target could not be written
// (a folder of it that is root's, run as another user), the source's when the source could not be
// read.
TEST(HeadlessFailures, AFailureNamesTheSideThatRefused) {
  const struct {
    const char* what;
    std::vector<std::string> sourceFiles;  // "path=text", relative to the source
    std::vector<std::string> targetFiles;  // the same, written an hour earlier
    const char* rootsTarget;               // a target folder left to root, relative
    const char* closedSource;              // a source file made unreadable, relative
    const char* line;                      // "SOURCE" and "TARGET" stand for the roots
  } cases[] = {
      {"a new file in a target folder the user may not write",
       {"new.txt=new"},
       {},
       "",
       "",
       "cannot copy TARGET/new.txt: Permission denied"},
      {"a newer file over its old copy in such a folder",
       {"sub/a.txt=new"},
       {"sub/a.txt=old"},
       "sub",
       "",
       "cannot copy TARGET/sub/a.txt: Permission denied"},
      {"a new folder in such a folder",
       {"docs/b.txt=b"},
       {},
       "",
       "",
       "cannot create TARGET/docs: Permission denied"},
      {"a source file the user may not read",
       {"secret.txt=s"},
       {},
       nullptr,
       "secret.txt",
       "cannot copy SOURCE/secret.txt: Permission denied"},
  };
  for (const auto& c : cases) {
    HeadlessRun run;
    const std::string source = run.temp.Path("source/");
    const std::string target = run.temp.Path("target/");
    for (const std::string& file : c.sourceFiles) {
      const size_t at = file.find('=');
      fs::create_directories(fs::path(source + file.substr(0, at)).parent_path());
      WriteFileText(source + file.substr(0, at), file.substr(at + 1));
    }
    for (const std::string& file : c.targetFiles) {
      const size_t at = file.find('=');
      const std::string path = target + file.substr(0, at);
      fs::create_directories(fs::path(path).parent_path());
      WriteFileText(path, file.substr(at + 1));
      fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
    }
    WriteFileText(run.SettingsPath(), run.Settings(0, 0, source, target));
    run.AsUnprivilegedUser();
    if (c.rootsTarget != nullptr) {
      // Of the same bits as its source folder: the job has nothing to change on it.
      ASSERT_EQ(chown((target + c.rootsTarget).c_str(), 0, 0), 0) << c.what;
      ASSERT_EQ(chmod((target + c.rootsTarget).c_str(), 0755), 0) << c.what;
      ASSERT_EQ(chmod((source + c.rootsTarget).c_str(), 0755), 0) << c.what;
    }
    if (*c.closedSource != 0) {
      ASSERT_EQ(chmod((source + c.closedSource).c_str(), 0), 0) << c.what;
    }

    EXPECT_EQ(run.Run({"x"}), 1) << c.what;

    std::string line = c.line;
    const size_t mark =
        line.find("SOURCE/") != std::string::npos ? line.find("SOURCE/") : line.find("TARGET/");
    line.replace(mark, 7, line.compare(mark, 7, "SOURCE/") == 0 ? source : target);
    EXPECT_EQ(run.errorOutput, "Plivex: " + line + "\n") << c.what;
    for (const std::string& file : c.targetFiles) {
      const size_t at = file.find('=');
      EXPECT_EQ(ReadFile(target + file.substr(0, at)), file.substr(at + 1)) << c.what;
    }
  }
}

TEST(HeadlessFailures, AJobThatDidEverythingSaysNothingAndExitsZero) {
  HeadlessRun run;
  WriteFileText(run.temp.Path("source/a.txt"), "a");
  WriteFileText(run.SettingsPath(),
                run.Settings(1, 1, run.temp.Path("source/"), run.temp.Path("target/")));
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(ReadFile(run.temp.Path("target/a.txt")), "a");
}

}  // namespace
