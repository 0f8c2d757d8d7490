#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <algorithm>

#include "common/host_files_win32.h"
#include "engine/failures.h"
#include "engine/fs.h"
#include "engine/fs_folder_win32.h"
#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

// A file whose name changed only in letter case is renamed in the backup, keeping its data and
// time, without a copy; a folder keeps the backup's spelling and is still the counterpart.
TEST(WalkWin32, NamesDifferingOnlyInCaseAreCounterparts) {
  WalkFixture f;
  WriteFile(f.S("report.txt"), "source", kBaseTime);
  WriteFile(f.T("REPORT.TXT"), "target", kBaseTime);
  MakeFolder(f.S("Folder"));
  MakeFolder(f.T("FOLDER"));
  WriteFile(f.T("FOLDER\\kept.txt"), "k");
  WriteFile(f.S("Folder\\kept.txt"), "k");
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), (Tree{"FOLDER/", "FOLDER/kept.txt=k", "report.txt=target"}));
  EXPECT_EQ(f.result.counts.filesCopied, 0u);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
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

namespace {

// Names that differ only in letter case, as a share or a folder of a system that tells them
// apart holds them (made here through the host, which wine's own calls cannot do).
class CaseTwins : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (HostPathOf(f.box.Root()).empty()) GTEST_SKIP() << "needs wine, to make names in two cases";
    f.threads = GetParam();
  }
  // Makes the entry under a plain name, then gives it its name on the host.
  void Twin(const std::string& made, const std::string& name) {
    const size_t cut = made.rfind('\\');
    ASSERT_EQ(HostRename(HostPathOf(made), HostPathOf(made.substr(0, cut)) + "/" + name), 0)
        << name;
  }
  WalkFixture f;
};

// Of two source names that are one name on the target, one is copied whole and the other
// reported, never merged into it or deleted by the prune; every later run does the same again
// without copying or deleting anything. A file renamed in letter case alone is renamed in the
// backup.
TEST_P(CaseTwins, OneIsKeptTheOtherReportedAndNothingIsMerged) {
  WriteFile(f.S("upper"), "upper bytes");
  Twin(f.S("upper"), "Case.txt");
  WriteFile(f.S("lower"), "lower bytes");
  Twin(f.S("lower"), "case.txt");
  MakeFolder(f.S("dir1"));
  WriteFile(f.S("dir1\\\\a.txt"), "a");
  Twin(f.S("dir1"), "CaseDir");
  MakeFolder(f.S("dir2"));
  WriteFile(f.S("dir2\\\\b.txt"), "b");
  Twin(f.S("dir2"), "casedir");
  // Enough folders beside them that every thread of the job has some.
  for (int i = 0; i < 12; ++i) {
    const std::string folder = "busy" + std::to_string(i);
    MakeFolder(f.S(folder));
    for (int j = 0; j < 5; ++j) WriteFile(f.S(folder + "\\\\f" + std::to_string(j)), "x");
  }
  WriteFile(f.S("Report.txt"), "report");
  WriteFile(f.T("report.txt"), "report");

  std::vector<std::string> firstFailures;
  Tree firstTree;
  for (int run = 1; run <= 3; ++run) {
    f.Run(1);
    const Tree tree = Snapshot(f.target);
    const std::vector<std::string> failures = FailureLines(f.result.failures);
    const std::string where = " in run " + std::to_string(run);
    // One of each pair, with its own bytes and nothing of the other's.
    const Tree files = {"Case.txt=upper bytes", "case.txt=lower bytes"};
    const int upper = std::count(tree.begin(), tree.end(), files[0]);
    EXPECT_EQ(upper + std::count(tree.begin(), tree.end(), files[1]), 1) << where;
    const int upperDir = std::count(tree.begin(), tree.end(), "CaseDir/");
    EXPECT_EQ(upperDir + std::count(tree.begin(), tree.end(), "casedir/"), 1) << where;
    const Tree keptDir =
        upperDir ? Tree{"CaseDir/", "CaseDir/a.txt=a"} : Tree{"casedir/", "casedir/b.txt=b"};
    for (const std::string& entry : keptDir) {
      EXPECT_EQ(std::count(tree.begin(), tree.end(), entry), 1) << entry << where;
    }
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "Report.txt=report"), 1) << where;
    // The other two reported by their own names.
    std::vector<std::string> reported;
    for (const Failure& failure : f.result.failures.items) reported.push_back(failure.path);
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, (std::vector<std::string>{upper ? "case.txt" : "Case.txt",
                                                  upperDir ? "casedir" : "CaseDir"}))
        << FailureList(f.result.failures) << where;
    EXPECT_EQ(CopyTempVisible(f.target), 0) << where;
    EXPECT_EQ(f.result.counts.entriesDeleted, 0u) << where;
    if (run == 1) {
      firstFailures = failures;
      firstTree = tree;
      EXPECT_EQ(f.result.counts.filesCopied, 1u + 1u + 12u * 5u) << where;
    } else {
      EXPECT_EQ(failures, firstFailures) << where;
      EXPECT_EQ(tree, firstTree) << where;
      EXPECT_EQ(f.result.counts.filesCopied, 0u) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, CaseTwins, testing::Values(1, 8), [](const auto& caseInfo) {
  return std::to_string(caseInfo.param) + "threads";
});

}  // namespace

namespace {

// A folder's hidden, system, read-only and archive attributes reach its backup as a file's do,
// and follow the source when they change.
TEST(WalkWin32, FoldersTakeTheirSourcesAttributes) {
  const DWORD copied = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                       FILE_ATTRIBUTE_ARCHIVE;
  const DWORD cases[] = {FILE_ATTRIBUTE_HIDDEN,
                         FILE_ATTRIBUTE_SYSTEM,
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                         FILE_ATTRIBUTE_READONLY,
                         FILE_ATTRIBUTE_ARCHIVE,
                         0};
  WalkFixture f;
  for (const DWORD attributes : cases) {
    const std::string name = "folder" + std::to_string(attributes);
    MakeFolder(f.S(name));
    WriteFile(f.S(name + "\\\\inside.txt"), "in");
    ASSERT_TRUE(SetFileAttributesA(f.S(name).c_str(), attributes | FILE_ATTRIBUTE_DIRECTORY));
  }
  const DWORD shown = GetFileAttributesA(f.S("folder2").c_str());
  if (!(shown & FILE_ATTRIBUTE_HIDDEN)) GTEST_SKIP() << "this disk keeps no folder attributes";
  for (int run = 0; run < 2; ++run) {
    f.Run(1);
    EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
    for (const DWORD attributes : cases) {
      const std::string name = "folder" + std::to_string(attributes);
      const DWORD source = GetFileAttributesA(f.S(name).c_str());
      EXPECT_EQ(GetFileAttributesA(f.T(name).c_str()) & copied, source & copied)
          << name << " in run " << run;
      EXPECT_EQ(ReadFile(f.T(name + "\\\\inside.txt")), "in") << name;
    }
    // The next run finds them changed: the hidden ones shown, the others hidden.
    for (const DWORD attributes : cases) {
      const std::string name = "folder" + std::to_string(attributes);
      SetFileAttributesA(f.S(name).c_str(),
                         (attributes ^ FILE_ATTRIBUTE_HIDDEN) | FILE_ATTRIBUTE_DIRECTORY);
    }
  }
}

}  // namespace

namespace {

// The named streams the system shows of the file, ":name:$DATA" each, its main stream aside.
std::vector<std::string> StreamsOf(const std::string& path) {
  std::vector<std::string> names;
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return names;
  std::vector<char> buffer(64 * 1024);
  if (GetFileInformationByHandleEx(file, FileStreamInfo, buffer.data(),
                                   static_cast<DWORD>(buffer.size()))) {
    for (size_t at = 0;;) {
      const auto* stream = reinterpret_cast<const FILE_STREAM_INFO*>(buffer.data() + at);
      std::string name;
      for (size_t i = 0; i < stream->StreamNameLength / sizeof(wchar_t); ++i) {
        name += static_cast<char>(stream->StreamName[i]);
      }
      if (name != "::$DATA") names.push_back(name);
      if (stream->NextEntryOffset == 0) break;
      at += stream->NextEntryOffset;
    }
  }
  CloseHandle(file);
  return names;
}

void WriteStream(const std::string& path, const std::string& content) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

class CopyKeeps : public testing::TestWithParam<int> {
 protected:
  void SetUp() override { f.threads = GetParam(); }
  WalkFixture f;
};

// A file's named streams go with it, names and bytes, on 1 and several threads; a later run
// copies nothing more.
TEST_P(CopyKeeps, NamedStreams) {
  // Tried apart from the trees: where streams are not kept, the name makes a file of its own.
  MakeFolder(f.box.Path("probe"));
  WriteFile(f.box.Path("probe\\\\file.txt"), "probe");
  WriteStream(f.box.Path("probe\\\\file.txt:extra"), "x");
  if (StreamsOf(f.box.Path("probe\\\\file.txt")).empty()) {
    GTEST_SKIP() << "this system shows no named streams (wine keeps none: a name with a stream "
                    "makes a file of its own)";
  }
  WriteFile(f.S("doc.txt"), "main");
  WriteStream(f.S("doc.txt:Zone.Identifier"), "[ZoneTransfer]\r\nZoneId=3\r\n");
  WriteStream(f.S("doc.txt:extra"), "extra bytes");
  for (int run = 0; run < 3; ++run) {
    f.Run(1);
    EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
    EXPECT_EQ(f.result.passedOver.count, 0u) << FailureList(f.result.passedOver);
    EXPECT_EQ(ReadFile(f.T("doc.txt")), "main");
    EXPECT_EQ(ReadFile(f.T("doc.txt:extra")), "extra bytes");
    EXPECT_EQ(ReadFile(f.T("doc.txt:Zone.Identifier")), "[ZoneTransfer]\r\nZoneId=3\r\n");
    EXPECT_EQ(f.result.counts.filesCopied, run == 0 ? 1u : 0u);
  }
}

// A sparse file is copied as its data runs: the copy is sparse too, takes little room, and reads
// the same.
TEST_P(CopyKeeps, SparseFiles) {
  const std::string path = f.S("sparse.bin");
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  const LONGLONG size = 256LL << 20;
  LARGE_INTEGER at;
  at.QuadPart = size / 2;
  SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  DWORD written = 0;
  WriteFile(file, "middle", 6, &written, nullptr);
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = size;
  SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
  CloseHandle(file);
  if (!(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_SPARSE_FILE)) {
    GTEST_SKIP() << "this system keeps no sparse files (wine shows none)";
  }
  f.Run(1);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  const std::string copy = f.T("sparse.bin");
  EXPECT_TRUE(GetFileAttributesA(copy.c_str()) & FILE_ATTRIBUTE_SPARSE_FILE);
  DWORD high = 0;
  const ULONGLONG allocated =
      GetCompressedFileSizeA(copy.c_str(), &high) | (static_cast<ULONGLONG>(high) << 32);
  EXPECT_LT(allocated, static_cast<ULONGLONG>(size / 16));
  const std::string content = ReadFile(copy);
  ASSERT_EQ(content.size(), static_cast<size_t>(size));
  EXPECT_EQ(content.substr(size / 2, 6), "middle");
  EXPECT_EQ(content.find_first_not_of('\0'), static_cast<size_t>(size / 2));
}

INSTANTIATE_TEST_SUITE_P(Threads, CopyKeeps, testing::Values(1, 8), [](const auto& caseInfo) {
  return std::to_string(caseInfo.param) + "threads";
});

}  // namespace
