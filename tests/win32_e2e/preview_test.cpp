// plivex.exe x --dry-run: no window, nothing changed in the target or beside the program but the
// record, which holds the preview's lines; the real run that follows does exactly what it listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

const char kPreviewHeading[] = "Plivex: a preview (x --dry-run), nothing was changed";

// What a run may change of an entry: for a file its size, last-write time and attributes, for a
// folder its attributes and last-write time.
struct EntryState {
  int folder = 0;
  long long size = 0;
  unsigned long long time = 0;
  DWORD attributes = 0;
  bool operator==(const EntryState& other) const {
    return folder == other.folder && size == other.size && time == other.time &&
           attributes == other.attributes;
  }
};

using TreeState = std::map<std::string, EntryState>;

void AddTree(const std::string& root, const std::string& relative, TreeState& state) {
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA((root + relative + "*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    EntryState entry;
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.time = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                 data.ftLastWriteTime.dwLowDateTime;
    entry.attributes = data.dwFileAttributes;
    state[relative + name] = entry;
    if (entry.folder) AddTree(root, relative + name + "\\", state);
  } while (FindNextFileA(search, &data));
  FindClose(search);
}

// Every entry below the folder (which ends in the separator), by its path relative to it.
TreeState StateOf(const std::string& folder) {
  TreeState state;
  AddTree(folder, "", state);
  return state;
}

// The names in a folder, not below it.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& [name, entry] : StateOf(folder)) {
    if (name.find('\\') == std::string::npos) names.insert(name);
  }
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the record after its heading block, up to the next blank line: a preview's lines.
std::vector<std::string> PreviewLinesOf(const std::string& record) {
  std::vector<std::string> lines;
  int block = 0;
  for (const std::string& line : Lines(record)) {
    if (line.empty()) {
      if (++block == 2) break;
    } else if (block == 1) {
      lines.push_back(line);
    }
  }
  return lines;
}

class PreviewRun : public testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(source);
    MakeFolders(target);
  }
  // Starts the program with the arguments and waits for its end; its exit status.
  DWORD Run(const std::string& arguments) {
    PlivexProcess plivex;
    EXPECT_TRUE(plivex.Start(exe, arguments));
    // A window or a message box left waiting would keep it from ending.
    DWORD code = 99;
    EXPECT_TRUE(plivex.WaitForExit(code, 60000)) << arguments;
    return code;
  }
  void Configure(int synchronize) {
    // An extra section and blanks: a save would rewrite these bytes.
    settings = SettingsText(synchronize, 0, 1, source, target) + "[Other]\r\nKeep = me\r\n";
    WriteTextFile(box.Path("Plivex.ini"), settings);
  }

  Sandbox box;
  const std::string source = box.Path("source\\");
  const std::string target = box.Path("target\\");
  const std::string exe = PlivexProcess::InstallExe(box.Path(""));
  std::string settings;
};

// Copies, a new folder, deletes of a file and of a folder with what is in it, and entries the job
// leaves alone; previewed with each spelling of the option, then run for real.
TEST_F(PreviewRun, ChangesNothingAndListsWhatTheRunThenDoes) {
  WriteFile(source + "same.txt", "same");
  WriteFile(target + "same.txt", "same");
  WriteFile(source + "newer.txt", "newer text", kBaseTime + 600 * 10000000LL);
  WriteFile(target + "newer.txt", "old");
  WriteFile(source + "fresh.txt", "fresh");
  MakeFolders(source + "newdir");
  WriteFile(source + "newdir\\inner.txt", "inner");
  WriteFile(target + "stale.txt", "stale");
  MakeFolders(target + "staledir\\deeper");
  WriteFile(target + "staledir\\deeper\\x.txt", "x");
  Configure(1);
  const TreeState before = StateOf(target);
  const std::set<std::string> besideExe = NamesIn(box.Path(""));

  // In path order, each with the target's full path; the folder that goes, once.
  const std::vector<std::string> expected = {
      "copy " + target + "fresh.txt",         "create " + target + "newdir\\",
      "copy " + target + "newdir\\inner.txt", "copy " + target + "newer.txt",
      "delete " + target + "stale.txt",       "delete " + target + "staledir\\",
  };
  for (const char* arguments : {"x --dry-run", "x -n", "X -n"}) {
    SCOPED_TRACE(arguments);
    DeleteFileA(box.Path("Plivex.log").c_str());
    EXPECT_EQ(Run(arguments), 0u);
    EXPECT_EQ(StateOf(target), before) << "the target changed";
    EXPECT_EQ(ReadTextFile(box.Path("Plivex.ini")), settings);
    std::set<std::string> now = NamesIn(box.Path(""));
    EXPECT_EQ(now.erase("Plivex.log"), 1u) << "no record of the preview";
    EXPECT_EQ(now, besideExe) << "something else was written beside the program";

    const std::string record = ReadTextFile(box.Path("Plivex.log"));
    const std::vector<std::string> lines = Lines(record);
    ASSERT_GE(lines.size(), 4u) << record;
    EXPECT_EQ(lines[0], kPreviewHeading);
    EXPECT_EQ(lines[2], "Source: " + source);
    EXPECT_EQ(lines[3], "Target: " + target);
    std::vector<std::string> preview = PreviewLinesOf(record);
    ASSERT_FALSE(preview.empty()) << record;
    EXPECT_EQ(preview.back().rfind("would copy 3 files, create 1 folder, delete 2 entries and "
                                   "keep 0 entries (",
                                   0),
              0u)
        << preview.back();
    preview.pop_back();
    EXPECT_EQ(preview, expected) << record;
  }

  // The real run: what it changed, read from the target, is what the preview listed.
  EXPECT_EQ(Run("x"), 0u);
  const TreeState after = StateOf(target);
  std::vector<std::string> done;
  std::set<std::string> deletedFolders;
  for (const auto& [path, entry] : before) {
    if (after.count(path) != 0) continue;
    const size_t cut = path.rfind('\\');
    // What went with a folder is not listed on its own.
    if (cut != std::string::npos && after.count(path.substr(0, cut)) == 0) continue;
    done.push_back("delete " + target + path + (entry.folder ? "\\" : ""));
  }
  for (const auto& [path, entry] : after) {
    const auto old = before.find(path);
    if (entry.folder && old == before.end()) done.push_back("create " + target + path + "\\");
    if (!entry.folder &&
        (old == before.end() || old->second.size != entry.size || old->second.time != entry.time)) {
      done.push_back("copy " + target + path);
    }
  }
  std::sort(done.begin(), done.end());
  std::vector<std::string> listed = expected;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(done, listed);
  EXPECT_EQ(ReadTextFile(target + "newer.txt"), "newer text");
  EXPECT_EQ(ReadTextFile(target + "newdir\\inner.txt"), "inner");
  // And the record of the run is a record of a run again.
  const std::vector<std::string> record = Lines(ReadTextFile(box.Path("Plivex.log")));
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record[0], "Plivex: the last run");
}

// A preview that would keep something exits 1: here the job would delete most of the target,
// which an automatic run never does unasked.
TEST_F(PreviewRun, DeletesThatWouldTakeMostOfTheTargetAreShownKept) {
  WriteFile(source + "only.txt", "only");
  std::vector<std::string> expected;
  for (int i = 10; i < 34; ++i) {
    const std::string name = "old" + std::to_string(i) + ".txt";
    WriteFile(target + name, name);
    expected.push_back("kept " + target + name +
                       ": not deleted, the source lacks most of the backup");
  }
  expected.insert(expected.begin() + 24, "copy " + target + "only.txt");
  Configure(1);
  const TreeState before = StateOf(target);

  EXPECT_EQ(Run("x --dry-run"), 1u);
  EXPECT_EQ(StateOf(target), before);
  EXPECT_EQ(ReadTextFile(box.Path("Plivex.ini")), settings);
  std::vector<std::string> preview = PreviewLinesOf(ReadTextFile(box.Path("Plivex.log")));
  ASSERT_FALSE(preview.empty());
  EXPECT_EQ(preview.back().rfind("would copy 1 file, create 0 folders, delete 0 entries and keep "
                                 "24 entries (",
                                 0),
            0u)
      << preview.back();
  preview.pop_back();
  EXPECT_EQ(preview, expected);
}

// A preview that cannot run says why in the record and exits 3, without a message box (nobody
// would answer it within the test's wait) and without making a settings file.
TEST_F(PreviewRun, ARefusedPreviewSaysWhyInTheRecord) {
  const struct {
    const char* name;
    int writeSettings;
    std::string reason;
  } cases[] = {
      {"missing target", 1,
       "Ended: did not run: Target folder does not exist... (" + box.Path("missing\\") + ")"},
      {"no settings file", 0,
       "Ended: did not run: Source folder does not exist... (no folder set in " +
           box.Path("Plivex.ini") + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(box.Path("Plivex.ini").c_str());
    if (c.writeSettings) {
      WriteTextFile(box.Path("Plivex.ini"), SettingsText(1, 0, 0, source, box.Path("missing\\")));
    }
    EXPECT_EQ(Run("x -n"), 3u);
    EXPECT_EQ(FileExists(box.Path("Plivex.ini")), c.writeSettings);
    const std::vector<std::string> lines = Lines(ReadTextFile(box.Path("Plivex.log")));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], kPreviewHeading);
    EXPECT_EQ(lines[4], c.reason);
  }
}

// The record is all a preview shows: where Plivex.log cannot be written (here a folder holds its
// name), the preview has shown nothing and must not exit as if it had.
TEST_F(PreviewRun, ARecordThatCannotBeWrittenIsNoPreview) {
  WriteFile(source + "fresh.txt", "fresh");
  WriteFile(target + "stale.txt", "stale");
  Configure(1);
  MakeFolders(box.Path("Plivex.log\\"));
  const TreeState before = StateOf(target);
  EXPECT_EQ(Run("x --dry-run"), 3u);
  EXPECT_EQ(StateOf(target), before);
  EXPECT_EQ(ReadTextFile(box.Path("Plivex.ini")), settings);
}

// The window of the same program holds its single-instance name: a preview beside it does not run.
TEST_F(PreviewRun, NotBesideARunningWindow) {
  Configure(0);
  PlivexProcess window;
  ASSERT_TRUE(window.Start(exe));
  const HWND main = window.WaitForVisibleWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Run("x --dry-run"), 3u);
  const std::vector<std::string> lines = Lines(ReadTextFile(box.Path("Plivex.log")));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], kPreviewHeading);
  EXPECT_EQ(lines[4], std::string("Ended: did not run: ") + kAlreadyRunningMessage);
  PostMessageA(main, WM_CLOSE, 0, 0);
  DWORD code = 1;
  EXPECT_TRUE(window.WaitForExit(code));
}

}  // namespace
