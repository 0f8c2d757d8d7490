// Started with the argument "x": the configured job runs at once, without first showing the window.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

struct ArgumentCase {
  const char* name;
  const char* arguments;
};

class RefusedAutomaticRun : public testing::TestWithParam<ArgumentCase> {};

TEST_P(RefusedAutomaticRun, ShowsTheMessageAndEndsWithoutSaving) {
  Sandbox box;
  const std::string source = box.Path("source\\");
  MakeFolders(source);
  // Blanks and an extra section: a save would rewrite these bytes.
  const std::string settings =
      SettingsText(1, 0, 1, source, box.Path("missing\\")) + "[Other]\r\nKeep = me\r\n";
  WriteTextFile(box.Path("Plivex.ini"), settings);
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Path("")), GetParam().arguments));
  const HWND message = plivex.WaitForMessageBox();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(MessageText(message), kTargetMissingMessage);
  const HWND window = plivex.MainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  ASSERT_TRUE(AnswerMessageBox(message, IDOK));
  DWORD code = 0;
  ASSERT_TRUE(plivex.WaitForExit(code));
  EXPECT_EQ(code, 3u) << "the job did not run";
  EXPECT_EQ(ReadTextFile(box.Path("Plivex.ini")), settings);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedAutomaticRun,
                         testing::Values(ArgumentCase{"LowerCase", "x"},
                                         ArgumentCase{"UpperCase", "X"},
                                         ArgumentCase{"Quoted", "\"x\" ignored words"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

class AcceptedAutomaticRun : public testing::Test {
 protected:
  void Start(int autoExit, int minimize = 0) {
    source_ = box_.Path("source\\");
    target_ = box_.Path("target\\");
    MakeFolders(source_ + "sub");
    MakeFolders(target_);
    WriteTextFile(source_ + "sub\\file.txt", "contents");
    WriteTextFile(box_.Path("Plivex.ini"),
                  SettingsText(0, minimize, autoExit, source_, target_) + "[Other]\r\nKeep=me\r\n");
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "x"));
  }

  Sandbox box_;
  PlivexProcess plivex_;
  std::string source_, target_;
};

TEST_F(AcceptedAutomaticRun, AutoExitCopiesSavesAndEndsWithZero) {
  Start(1);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadTextFile(target_ + "sub\\file.txt"), "contents");
  const std::string ini = box_.Path("Plivex.ini");
  EXPECT_EQ(ReadTextFile(ini).find("[Other]"), std::string::npos);
  EXPECT_EQ(ProfileValue(ini, "Auto Exit"), "1");
  EXPECT_EQ(ProfileValue(ini, "Source Folder"), source_);
  EXPECT_EQ(ProfileValue(ini, "Target Folder"), target_);
}

TEST_F(AcceptedAutomaticRun, WithoutAutoExitTheWindowStaysOpenAndIdle) {
  Start(0);
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    window = plivex_.MainWindow();
    return window && IsWindowVisible(window) && WindowText(window) == "Plivex" &&
           FileExists(target_ + "sub\\file.txt") && IsWindowEnabled(GetDlgItem(window, 16));
  }));
  EXPECT_TRUE(plivex_.Running());
  EXPECT_FALSE(IsIconic(window));
  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

TEST_F(AcceptedAutomaticRun, MinimizeOnUseShowsTheWindowMinimizedAndLeavesItSo) {
  Start(0, 1);
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    window = plivex_.MainWindow();
    return window && WindowText(window) == "Plivex" && FileExists(target_ + "sub\\file.txt") &&
           IsWindowEnabled(GetDlgItem(window, 16));
  }));
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
}

}  // namespace
