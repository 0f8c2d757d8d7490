// The end of a job that could not copy everything: a message after an interactive job, exit
// status 1 after an automatic one with Auto Exit.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "common/host_files_win32.h"
#include "plivex_driver.h"

namespace {

// Source files whose target counterpart is older and held open by the test, sharing nothing:
// each copy is tried and cannot replace it. The handles are added to `held`.
void MakeBlockedFiles(const std::string& source, const std::string& target, int count,
                      std::vector<HANDLE>& held) {
  MakeFolders(source);
  MakeFolders(target);
  // The time is set through the open handle, so each target copy is older than its fresh source
  // and the job tries to replace it.
  FILETIME old;
  old.dwLowDateTime = 0;
  old.dwHighDateTime = 0x01C00000;  // in the 1990s
  for (int i = 0; i < count; ++i) {
    // With a count of 12 the names run from f10.txt to f21.txt, the last of which the interactive
    // test looks for in the record.
    const std::string name = std::string("f").append(std::to_string(10 + i)).append(".txt");
    WriteTextFile(source + name, "new");
    WriteTextFile(target + name, "old");
    // Share mode 0 keeps every other opener out until the handle closes, so the program cannot
    // replace the file; FILE_WRITE_ATTRIBUTES lets SetFileTime work through this same handle.
    const HANDLE file = CreateFileA((target + name).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                                    0, nullptr, OPEN_EXISTING, 0, nullptr);
    // An ASSERT in a void helper returns only from the helper; the handles already pushed are
    // still closed in the fixture's TearDown.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &old);
    held.push_back(file);
  }
  // ok.txt is left unheld, showing that the rest of the job still copies.
  WriteTextFile(source + "ok.txt", "ok");
}

// Splits on CRLF and always pushes the text after the last separator, so "a\r\n\r\nb" gives {"a",
// "", "b"} and an empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

class FailureReport : public testing::Test {
 protected:
  // held_[0] is closed by the test itself and erased from held_ first, so it is not closed twice
  // here.
  void TearDown() override {
    for (HANDLE file : held_) CloseHandle(file);
  }
  Sandbox box_;
  std::vector<HANDLE> held_;
  PlivexProcess plivex_;
};

TEST_F(FailureReport, AnInteractiveJobEndsWithAMessageListingTenItemsAndCountingTheRest) {
  const std::string source = box_.Path("source\\");
  const std::string target = box_.Path("target\\");
  MakeBlockedFiles(source, target, 12, held_);
  WriteTextFile(box_.Path("Plivex.ini"), SettingsText(0, 0, 0, source, target));
  ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path(""))));
  const HWND window = plivex_.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);

  SendCommand(window, 16);
  const HWND box = plivex_.WaitForMessageBox();
  ASSERT_NE(box, nullptr) << "no message after the job";
  EXPECT_EQ(GetWindow(box, GW_OWNER), window);
  EXPECT_EQ(WindowText(window), "Plivex") << "the window is idle again first";
  const std::vector<std::string> lines = Lines(MessageText(box));
  // Seventeen lines: four of heading, ten items at 4 to 13, "and 2 more" (12 items less the 10
  // shown), a blank and the record's line.
  ASSERT_EQ(lines.size(), 17u) << MessageText(box);
  EXPECT_EQ(lines[0], "12 items could not be copied or deleted.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "The next run tries them again.");
  EXPECT_EQ(lines[3], "");
  // The target's file could not be replaced: each line names it, not the readable source.
  for (size_t i = 4; i < 14; ++i) {
    // rfind from position 0 matches only a prefix at the start of the line.
    EXPECT_EQ(lines[i].rfind("cannot copy " + target + "f", 0), 0u) << lines[i];
  }
  EXPECT_EQ(lines[14], "and 2 more");
  // Beside Plivex.ini, the record holds every item.
  const std::string record = box_.Path("Plivex.log");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(lines[16], "All of them are listed in " + record);
  const std::string recorded = ReadTextFile(record);
  EXPECT_NE(recorded.find("Items failed: 12\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("cannot copy " + target + "f21.txt: "), std::string::npos) << recorded;
  EXPECT_TRUE(AnswerMessageBox(box, IDOK));
  EXPECT_EQ(ReadTextFile(target + "ok.txt"), "ok");
  // With its handle closed, the target's file can be read again and still holds the old text: the
  // failed copy left it as it was.
  CloseHandle(held_[0]);
  held_.erase(held_.begin());
  EXPECT_EQ(ReadTextFile(target + "f10.txt"), "old");

  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u) << "closing after a job with failures is no failure";
}

TEST_F(FailureReport, AnAutomaticRunWithAutoExitShowsNothingAndExitsWithOne) {
  const std::string source = box_.Path("source\\");
  const std::string target = box_.Path("target\\");
  MakeBlockedFiles(source, target, 1, held_);
  WriteTextFile(box_.Path("Plivex.ini"), SettingsText(0, 0, 1, source, target));
  ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "x"));
  // The code starts at 0, the opposite of the expected status, so an exit that never sets it fails
  // the check.
  DWORD code = 0;
  ASSERT_TRUE(plivex_.WaitForExit(code)) << "waiting on a message nobody answers?";
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(ReadTextFile(target + "ok.txt"), "ok");
}

// A link in the source is passed over: a scheduled run ends with 0, and the record lists it.
TEST_F(FailureReport, ALinkInTheSourceIsListedAsPassedOverAndNoFailure) {
  const std::string source = box_.Path("source\\");
  const std::string target = box_.Path("target\\");
  MakeFolders(source);
  MakeFolders(target);
  MakeFolders(box_.Path("elsewhere"));
  WriteTextFile(source + "ok.txt", "ok");
  // The trailing backslash is dropped before asking for the host's path; an empty answer means
  // there is no host mapping, and the test is skipped.
  const std::string hostSource = HostPathOf(source.substr(0, source.size() - 1));
  if (hostSource.empty()) GTEST_SKIP() << "needs wine, to make a host's link";
  ASSERT_EQ(HostSymlink(HostPathOf(box_.Path("elsewhere")), hostSource + "/link"), 0);
  WriteTextFile(box_.Path("Plivex.ini"), SettingsText(0, 0, 1, source, target));
  ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "x"));
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  // The link is removed right after the exit, before any expectation can fail and end the test
  // early.
  HostUnlink(hostSource + "/link");
  EXPECT_EQ(code, 0u);
  const std::string recorded = ReadTextFile(box_.Path("Plivex.log"));
  // The summary counts the link as passed over, not failed, and the detail line names it under the
  // source.
  EXPECT_NE(recorded.find("Items failed: 0\nPassed over: 1\n\npassed over " + source +
                          "link: link, not followed\n"),
            std::string::npos)
      << recorded;
  EXPECT_EQ(ReadTextFile(target + "ok.txt"), "ok");
  // The link was not followed into the elsewhere folder, so nothing of that name was made in the
  // target.
  EXPECT_FALSE(FolderExists(target + "link"));
}

// A delete the shell refuses: no error dialog of its own may wait for a person.
TEST_F(FailureReport, AFileInUseIsKeptAndAnAutomaticRunStillEnds) {
  const std::string source = box_.Path("source\\");
  const std::string target = box_.Path("target\\");
  MakeFolders(source);
  MakeFolders(target);
  WriteTextFile(target + "in use.txt", "held");
  // Synchronize Target is set and the source is empty, so the job tries to delete this file; with
  // no sharing that delete must fail.
  const HANDLE held = CreateFileA((target + "in use.txt").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WriteTextFile(box_.Path("Plivex.ini"), SettingsText(1, 0, 1, source, target));
  ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "x"));
  DWORD code = 0;
  // The handle is closed before the assertion, because an ASSERT failure would return early and
  // skip CloseHandle.
  const int ended = plivex_.WaitForExit(code);
  CloseHandle(held);
  ASSERT_TRUE(ended) << "waiting on a dialog nobody answers?";
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(ReadTextFile(target + "in use.txt"), "held");
}

}  // namespace
