// Backups onto the file systems of USB disks (NTFS, exFAT, FAT), each a real image mounted
// through FUSE as a Linux desktop mounts them: what an unchanged run writes, how times, letter
// case and names those disks refuse are handled.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/sandbox.h"
#include "disk_image_posix.h"
#include "engine/fold_name.h"
#include "engine/job.h"
#include "engine/paths.h"
#include "job/failure_words.h"

namespace {

struct DiskCase {
  const char* name;
  int kind;
  int64_t unit;       // nanoseconds its driver keeps of a last-write time
  int foldsCase;      // names in other letters are one name
  int refusesNames;   // : ? * \ < > | " can't be in a name
  int takesArmenian;  // its driver takes names in letters beyond Latin, Greek and Cyrillic
};

const DiskCase kDisks[] = {
    {"Ntfs", kDiskNtfs, 100, 0, 0, 1},
    {"Exfat", kDiskExfat, 1000000000, 1, 1, 1},
    {"Fat", kDiskFat, 2000000000, 1, 1, 0},  // fusefat refuses every name beyond ASCII
};

void PrintTo(const DiskCase& disk, std::ostream* out) {
  *out << disk.name;
}

struct stat StatOf(const std::string& path) {
  struct stat st = {};
  lstat(path.c_str(), &st);
  return st;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Path relative to the target -> inode number: a file written again gets a new one, since a
// copy goes to a new file that then takes the name.
std::map<std::string, ino_t> Inodes(const std::string& root, const std::string& relative = "") {
  std::map<std::string, ino_t> inodes;
  const std::string folder = relative.empty() ? root : root + "/" + relative;
  for (const std::string& name : NamesIn(folder)) {
    const std::string path = relative.empty() ? name : relative + "/" + name;
    const struct stat st = StatOf(root + "/" + path);
    inodes[path] = st.st_ino;
    if (S_ISDIR(st.st_mode)) {
      for (const auto& [below, ino] : Inodes(root, path)) inodes[below] = ino;
    }
  }
  return inodes;
}

std::vector<std::string> Rewritten(const std::map<std::string, ino_t>& before,
                                   const std::map<std::string, ino_t>& after) {
  std::vector<std::string> changed;
  for (const auto& [path, ino] : after) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != ino) changed.push_back(path);
  }
  for (const auto& [path, ino] : before) {
    if (after.find(path) == after.end()) changed.push_back(path + " (gone)");
  }
  return changed;
}

void SetTime(const std::string& path, int64_t seconds, long nanos) {
  const struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::vector<std::string> FailureTexts(const JobResult& result) {
  std::vector<std::string> texts;
  for (const Failure& failure : result.failures.items)
    texts.push_back(failure.path + ": " + FailureReason(failure));
  return texts;
}

class UsbDisk : public testing::TestWithParam<DiskCase> {
 protected:
  void SetUp() override {
    MakeFolder(source);
    MakeFolder(box.Path("disk"));
    disk = std::make_unique<DiskImage>(GetParam().kind, box.Path("disk"));
    if (!disk->Skip().empty()) GTEST_SKIP() << disk->Skip();
    ASSERT_EQ(disk->Problem(), "");
    target = disk->Root();
  }
  void TearDown() override { disk.reset(); }

  std::string S(const std::string& relative) const { return box.Path("source/" + relative); }
  std::string T(const std::string& relative) const { return target + "/" + relative; }

  // One synchronizing job, as the job runner runs it, with its own report of failures.
  void Run(int threads = 0) {
    JobOrder order;
    order.source = source;
    order.target = target;
    order.synchronize = 1;
    order.threads = threads;
    result = RunJob(order, nullptr);
  }

  // The source's time cut down to what the disk keeps.
  int64_t StoredSeconds(const std::string& relative) const {
    const struct stat st = StatOf(S(relative));
    const int64_t unitSeconds = GetParam().unit >= 1000000000 ? GetParam().unit / 1000000000 : 1;
    return st.st_mtim.tv_sec - st.st_mtim.tv_sec % unitSeconds;
  }
  long StoredNanos(const std::string& relative) const {
    const struct stat st = StatOf(S(relative));
    return GetParam().unit >= 1000000000
               ? 0
               : st.st_mtim.tv_nsec - st.st_mtim.tv_nsec % GetParam().unit;
  }

  Sandbox box;
  std::string source = box.Path("source");
  std::string target;
  std::unique_ptr<DiskImage> disk;
  JobResult result;  // of the last Run
};

TEST_P(UsbDisk, AnUnchangedRunWritesNothingAndAnEditRewritesOnlyThatFile) {
  MakeFolder(S("sub"));
  // Times with every digit down to the nanosecond, on even and odd seconds.
  for (int i = 0; i < 30; ++i) {
    const std::string name = (i % 3 == 0 ? "sub/file" : "file") + std::to_string(i) + ".txt";
    WriteFile(S(name), "content " + std::to_string(i));
    SetTime(S(name), 1600000000 + i * 7, 123456789L + i * 1000003L);
  }
  Run();
  EXPECT_EQ(FailureTexts(result), std::vector<std::string>());
  // Each copy carries the source's time as far as the disk keeps it, whatever the driver did to
  // it on the way.
  for (const auto& [path, ino] : Inodes(target)) {
    if (path == "sub") continue;
    const struct stat st = StatOf(T(path));
    EXPECT_EQ(st.st_mtim.tv_sec, StoredSeconds(path)) << path;
    EXPECT_EQ(st.st_mtim.tv_nsec, StoredNanos(path)) << path;
  }
  const auto first = Inodes(target);
  ASSERT_EQ(first.size(), 31u);
  const struct stat rootBefore = StatOf(target);

  Run();
  EXPECT_EQ(Rewritten(first, Inodes(target)), std::vector<std::string>());
  // Not even a probe: the root folder's time would show a file made and removed in it.
  const struct stat rootAfter = StatOf(target);
  EXPECT_EQ(rootAfter.st_mtim.tv_sec, rootBefore.st_mtim.tv_sec);
  EXPECT_EQ(rootAfter.st_mtim.tv_nsec, rootBefore.st_mtim.tv_nsec);
  EXPECT_EQ(FailureTexts(result), std::vector<std::string>());

  // An edit 3 s later, more than any of these disks cuts off.
  WriteFile(S("sub/file3.txt"), "edited");
  SetTime(S("sub/file3.txt"), 1600000000 + 3 * 7 + 3, 0);
  Run();
  EXPECT_EQ(Rewritten(first, Inodes(target)), std::vector<std::string>{"sub/file3.txt"});
  EXPECT_EQ(ReadFile(T("sub/file3.txt")), "edited");
}

// What a job learns of a disk whose type does not tell its resolution is settled before its
// threads start: eight threads judge every pair as one does, in whatever order they meet them.
TEST_P(UsbDisk, EightThreadsJudgeEveryPairAsOneThreadDoes) {
  for (int folder = 0; folder < 12; ++folder) {
    const std::string sub = "sub" + std::to_string(folder) + "/";
    MakeFolder(S(sub));
    for (int i = 0; i < 8; ++i) {
      const std::string name = sub + "file" + std::to_string(i) + ".txt";
      WriteFile(S(name), name);
      SetTime(S(name), 1600000000 + folder * 5 + i, 500000000L + i * 1000003L);
    }
  }
  Run(1);
  ASSERT_EQ(FailureTexts(result), std::vector<std::string>());
  const auto first = Inodes(target);
  Run(8);
  EXPECT_EQ(result.threads, 8);
  EXPECT_EQ(Rewritten(first, Inodes(target)), std::vector<std::string>());
  // Edits by more than any of these disks cuts off are seen on every thread.
  for (int folder = 0; folder < 12; folder += 3) {
    const std::string name = "sub" + std::to_string(folder) + "/file0.txt";
    WriteFile(S(name), "edited");
    SetTime(S(name), 1600000000 + folder * 5 + 3, 0);
  }
  Run(8);
  EXPECT_EQ(Rewritten(first, Inodes(target)),
            (std::vector<std::string>{"sub0/file0.txt", "sub3/file0.txt", "sub6/file0.txt",
                                      "sub9/file0.txt"}));
}

TEST_P(UsbDisk, ACaseOnlyRenameInTheSourceKeepsTheFile) {
  MakeFolder(S("Album"));
  WriteFile(S("photo.jpg"), "picture");
  SetTime(S("photo.jpg"), 1600000001, 500000000);
  WriteFile(S("Album/song.mp3"), "music");
  Run();
  ASSERT_EQ(ReadFile(T("photo.jpg")), "picture");

  ASSERT_EQ(rename(S("photo.jpg").c_str(), S("Photo.JPG").c_str()), 0);
  ASSERT_EQ(rename(S("Album").c_str(), S("ALBUM").c_str()), 0);
  Run();
  EXPECT_EQ(FailureTexts(result), std::vector<std::string>());
  // The file takes the source's spelling, keeps its contents and its time.
  std::vector<std::string> folded;
  for (const std::string& name : NamesIn(target)) folded.push_back(FoldName(name));
  std::sort(folded.begin(), folded.end());
  EXPECT_EQ(folded, (std::vector<std::string>{"album", "photo.jpg"}));
  std::vector<std::string> names = NamesIn(target);
  EXPECT_NE(std::find(names.begin(), names.end(), "Photo.JPG"), names.end());
  EXPECT_EQ(ReadFile(T("Photo.JPG")), "picture");
  EXPECT_EQ(StatOf(T("Photo.JPG")).st_mtim.tv_sec, StoredSeconds("Photo.JPG"));
  // The folder is found under either spelling and keeps what it holds.
  EXPECT_EQ(ReadFile(T("ALBUM/song.mp3")), "music");

  // And the next run finds nothing to do.
  const auto before = Inodes(target);
  Run();
  EXPECT_EQ(Rewritten(before, Inodes(target)), std::vector<std::string>());
}

TEST_P(UsbDisk, ACaseOnlyRenameInLettersTheEngineDoesNotFoldKeepsTheFile) {
  // Armenian small and capital ayb: the exFAT driver folds them, the engine's own table does not.
  const std::string small = "\xD5\xA1.txt";
  const std::string capital = "\xD4\xB1.txt";
  WriteFile(S(small), "letter");
  Run();
  if (!GetParam().takesArmenian) {
    EXPECT_EQ(result.failures.count, 1u) << "a name the driver refuses is reported";
    return;
  }
  ASSERT_EQ(ReadFile(T(small)), "letter");
  ASSERT_EQ(rename(S(small).c_str(), S(capital).c_str()), 0);
  Run();
  EXPECT_EQ(FailureTexts(result), std::vector<std::string>());
  EXPECT_EQ(ReadFile(T(capital)), "letter");
  EXPECT_EQ(NamesIn(target).size(), 1u);
}

TEST_P(UsbDisk, TwinsAndNamesTheDiskRefusesAreReportedAndNothingIsDeleted) {
  WriteFile(S("Report.txt"), "upper");
  WriteFile(S("report.txt"), "lower");
  WriteFile(S("plain.txt"), "plain");
  const std::vector<std::string> odd = {"a:b.txt",     "what?.txt", "star*.txt",  "back\\slash.txt",
                                        "<angle>.txt", "pipe|.txt", "quote\".txt"};
  for (const std::string& name : odd) WriteFile(S(name), "odd");
  MakeFolder(S("dir:colon"));
  WriteFile(S("dir:colon/inside.txt"), "inside");
  // The first run fills the empty disk; the second meets what the disk made of it.
  Run();
  Run();
  const std::vector<std::string> reported = FailureTexts(result);
  const std::vector<std::string> names = NamesIn(target);
  auto has = [&names](const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_EQ(ReadFile(T("plain.txt")), "plain");
  if (!GetParam().foldsCase) {
    EXPECT_EQ(ReadFile(T("Report.txt")), "upper");
    EXPECT_EQ(ReadFile(T("report.txt")), "lower");
  } else {
    // One of the two is on the disk under its own name; the other is reported.
    ASSERT_NE(has("Report.txt"), has("report.txt"));
    const std::string keptName = has("Report.txt") ? "Report.txt" : "report.txt";
    const std::string other = keptName == "Report.txt" ? "report.txt" : "Report.txt";
    EXPECT_EQ(ReadFile(T(keptName)), keptName == "Report.txt" ? "upper" : "lower");
    const std::string twin =
        other + ": another source name, " + keptName + ", is the same name on the target";
    EXPECT_NE(std::find(reported.begin(), reported.end(), twin), reported.end()) << twin;
  }
  const std::string refused =
      ": the target's disk does not take a name with any of : ? * \\ < > | \"";
  for (const std::string& name : odd) {
    const int reportedRefused =
        std::find(reported.begin(), reported.end(), name + refused) != reported.end();
    EXPECT_EQ(reportedRefused, GetParam().refusesNames) << name;
    EXPECT_EQ(has(name), !GetParam().refusesNames) << name;
  }
  const int folderRefused =
      std::find(reported.begin(), reported.end(), "dir:colon" + refused) != reported.end();
  EXPECT_EQ(folderRefused, GetParam().refusesNames);
  EXPECT_EQ(reported.size(), GetParam().refusesNames ? odd.size() + 2 : 0u)
      << testing::PrintToString(reported);
}

// A link in the source on a disk that cannot hold links (FAT, exFAT) is passed over in plain
// words, night after night, and never counts as a failure; NTFS keeps it as a link.
TEST_P(UsbDisk, ALinkTheDiskCannotHoldIsPassedOverNotFailed) {
  WriteFile(S("plain.txt"), "plain");
  ASSERT_EQ(symlink("plain.txt", S("shortcut").c_str()), 0);
  for (int run = 0; run < 2; ++run) {
    Run();
    EXPECT_EQ(result.failures.count, 0u) << testing::PrintToString(FailureTexts(result));
    EXPECT_EQ(ReadFile(T("plain.txt")), "plain");
    const int holdsLinks = !GetParam().refusesNames;
    if (holdsLinks) {
      char text[64] = {};
      ASSERT_GT(readlink(T("shortcut").c_str(), text, sizeof text - 1), 0) << "run " << run;
      EXPECT_EQ(std::string(text), "plain.txt");
      EXPECT_EQ(result.passedOver.count, 0u);
    } else {
      ASSERT_EQ(result.passedOver.items.size(), 1u) << "run " << run;
      EXPECT_EQ(result.passedOver.items[0].path, "shortcut");
      EXPECT_EQ(result.passedOver.items[0].kind, FailureKind::kNoLinks);
      EXPECT_EQ(FailureReason(result.passedOver.items[0]), "the target disk cannot hold links");
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(T("shortcut"))));
    }
  }
}

// The target root holds no name with letters ("2024" only), so whether the disk folds case is
// learned from the first name the job writes itself: a disk that tells cases apart gets every
// twin, one that folds gets one of each and a report, and no run deletes what another copied.
TEST_P(UsbDisk, TwinsOnADiskWhoseRootHasNoNameToAskYet) {
  MakeFolder(S("2024"));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Makefile", "upper"}, {"makefile", "lower"}, {"README", "big"}, {"readme", "small"}};
  for (const auto& [name, content] : files) WriteFile(S("2024/" + name), content);
  for (int run = 1; run <= 3; ++run) {
    Run();
    const std::vector<std::string> reported = FailureTexts(result);
    const std::vector<std::string> names = NamesIn(T("2024"));
    if (!GetParam().foldsCase) {
      EXPECT_EQ(reported, std::vector<std::string>()) << "run " << run;
      for (const auto& [name, content] : files) {
        EXPECT_EQ(ReadFile(T("2024/" + name)), content) << name << " run " << run;
      }
      EXPECT_EQ(names.size(), 4u) << "run " << run;
      continue;
    }
    // One of each pair, under its own name and with its own contents; the other reported.
    ASSERT_EQ(names.size(), 2u) << "run " << run;
    for (const std::string& name : names) {
      const auto made = std::find_if(files.begin(), files.end(),
                                     [&name](const auto& file) { return file.first == name; });
      ASSERT_NE(made, files.end()) << name;
      EXPECT_EQ(ReadFile(T("2024/" + name)), made->second) << name << " run " << run;
    }
    ASSERT_EQ(reported.size(), 2u) << testing::PrintToString(reported);
    for (const std::string& line : reported) {
      EXPECT_NE(line.find(", is the same name on the target"), std::string::npos) << line;
    }
  }
}

std::string DiskName(const testing::TestParamInfo<DiskCase>& disk) {
  return disk.param.name;
}

INSTANTIATE_TEST_SUITE_P(Disks, UsbDisk, testing::ValuesIn(kDisks), DiskName);

}  // namespace
