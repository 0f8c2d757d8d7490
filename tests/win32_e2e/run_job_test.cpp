// Runs started from the run button: the copy itself, and the configurations that are refused.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

class RunButton : public testing::Test {
 protected:
  // An empty settings text writes no Plivex.ini, so the program starts without a settings file.
  void Start(const std::string& settings) {
    if (!settings.empty()) WriteTextFile(box_.Path("Plivex.ini"), settings);
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path(""))));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
  }

  // Answers every message the run shows, in order, and returns their texts. A message shown
  // after the last answered one exists by the time the window handles a sent message again.
  std::vector<std::string> AnswerMessages(size_t expected) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < expected; ++i) {
      // A null result, meaning no box in time, ends the loop early, so the returned list can be
      // shorter than expected; callers assert its size.
      const HWND box = plivex_.WaitForMessageBox();
      if (!box) break;
      EXPECT_EQ(GetWindow(box, GW_OWNER), window_);
      texts.push_back(MessageText(box));
      EXPECT_TRUE(AnswerMessageBox(box, IDOK));
    }
    EXPECT_TRUE(Settle(window_));
    const HWND extra = plivex_.MessageBoxWindow();
    if (extra) ADD_FAILURE() << "unexpected message: " << MessageText(extra);
    return texts;
  }

  void ExpectIdle() {
    EXPECT_EQ(WindowText(window_), "Plivex");
    // Every job control must be enabled again once the job is over.
    for (int id : kJobControlIds) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, id))) << id;
  }

  void CloseAndExpectExitZero() {
    PostMessageA(window_, WM_CLOSE, 0, 0);
    // Starts at 1 so the check below passes only on an exit code of 0 actually reported.
    DWORD code = 1;
    ASSERT_TRUE(plivex_.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
};

TEST_F(RunButton, CopiesTheTreeAndReturnsToIdle) {
  const std::string source = box_.Path("source\\");
  const std::string target = box_.Path("target\\");
  MakeFolders(source + "sub\\deeper");
  MakeFolders(source + "empty");
  MakeFolders(target);
  WriteTextFile(source + "top.txt", "top");
  WriteTextFile(source + "sub\\middle.txt", "middle");
  WriteTextFile(source + "sub\\deeper\\bottom.txt", std::string(100000, 'b'));
  Start(SettingsText(0, 0, 0, source, target));

  // 16 is the id of the "&Plivex" button, the run button.
  SendCommand(window_, 16);
  // The last file alone does not show the job has ended; the title back to "Plivex" and the run
  // button enabled again do.
  ASSERT_TRUE(WaitUntil([&] {
    return FileExists(target + "sub\\deeper\\bottom.txt") && WindowText(window_) == "Plivex" &&
           IsWindowEnabled(GetDlgItem(window_, 16));
  }));
  EXPECT_EQ(ReadTextFile(target + "top.txt"), "top");
  EXPECT_EQ(ReadTextFile(target + "sub\\middle.txt"), "middle");
  EXPECT_EQ(ReadTextFile(target + "sub\\deeper\\bottom.txt"), std::string(100000, 'b'));
  // An empty source folder is recreated in the target too.
  EXPECT_TRUE(FolderExists(target + "empty"));
  EXPECT_EQ(plivex_.MessageBoxWindow(), nullptr);
  ExpectIdle();
  CloseAndExpectExitZero();
}

struct MissingCase {
  const char* name;
  // Nonzero: the settings name a source and a target folder under the sandbox that do not exist.
  int writeSettings;  // 0: no settings file, so both folders are empty
};

class MissingFolders : public RunButton, public testing::WithParamInterface<MissingCase> {};

TEST_P(MissingFolders, SourceMessageThenTargetMessageAndNoJob) {
  const std::string target = box_.Path("no-target\\");
  Start(GetParam().writeSettings ? SettingsText(0, 0, 0, box_.Path("no-source\\"), target) : "");
  SendCommand(window_, 16);
  const std::vector<std::string> texts = AnswerMessages(2);
  ASSERT_EQ(texts.size(), 2u);
  // The source is checked first, and its message does not stop the target's message from
  // following.
  EXPECT_EQ(texts[0], kSourceMissingMessage);
  EXPECT_EQ(texts[1], kTargetMissingMessage);
  // The missing target folder is not created by the refused run.
  EXPECT_FALSE(FolderExists(target));
  ExpectIdle();
  CloseAndExpectExitZero();
}

// The name generator uses each case's name, so each case is reported under its name instead of an
// index.
INSTANTIATE_TEST_SUITE_P(Configurations, MissingFolders,
                         testing::Values(MissingCase{"NoSettingsFile", 0},
                                         MissingCase{"FoldersThatDoNotExist", 1}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(RunButton, TargetInsideSourceIsRefusedWithOneMessage) {
  const std::string source = box_.Path("data\\");
  const std::string target = box_.Path("data\\backup\\");
  MakeFolders(target);
  WriteTextFile(source + "file.txt", "x");
  Start(SettingsText(0, 0, 0, source, target));
  SendCommand(window_, 16);
  const std::vector<std::string> texts = AnswerMessages(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], kFoldersOverlapMessage);
  // The refusal comes before any copying: the source file never reaches the target.
  EXPECT_FALSE(FileExists(target + "file.txt"));
  ExpectIdle();
  CloseAndExpectExitZero();
}

}  // namespace
