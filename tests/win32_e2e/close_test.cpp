// Closing the window: while idle it saves and ends at once; during a job it asks first.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

// Written by hand with an extra section and blanks, so any save shows in the bytes.
const char kExtraSection[] = "[Other]\r\nKeep=me\r\n";

class Close : public testing::Test {
 protected:
  void Start(const std::string& settings) {
    WriteTextFile(box_.Path("Plivex.ini"), settings + kExtraSection);
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path(""))));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
  }

  void ExpectSaved(const char* synchronize, const char* minimize, const char* autoExit,
                   const std::string& source, const std::string& target) {
    const std::string ini = box_.Path("Plivex.ini");
    EXPECT_EQ(ReadTextFile(ini).find("[Other]"), std::string::npos);
    EXPECT_EQ(ProfileValue(ini, "Synchronize Target"), synchronize);
    EXPECT_EQ(ProfileValue(ini, "Minimize On Use"), minimize);
    EXPECT_EQ(ProfileValue(ini, "Auto Exit"), autoExit);
    EXPECT_EQ(ProfileValue(ini, "Source Folder"), source);
    EXPECT_EQ(ProfileValue(ini, "Target Folder"), target);
  }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
};

TEST_F(Close, WhileIdleSavesTheControlsWithoutAQuestion) {
  const std::string source = box_.Path("source\\");
  MakeFolders(source);
  Start(SettingsText(0, 1, 0, source, ""));
  // What the user changed in the window is what is saved: the boxes and the label texts.
  SendMessageA(GetDlgItem(window_, 15), BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(GetDlgItem(window_, 14), BM_SETCHECK, BST_UNCHECKED, 0);
  const HWND targetLabel = GetWindow(GetWindow(window_, GW_CHILD), GW_HWNDNEXT);
  const std::string chosen = box_.Path("chosen target\\");
  SendMessageA(targetLabel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));

  PostMessageA(window_, WM_CLOSE, 0, 0);
  DWORD code = 1;
  HWND question = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    question = plivex_.MessageBoxWindow();
    return question || !plivex_.Running();
  }));
  ASSERT_EQ(question, nullptr) << MessageText(question);
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u);
  ExpectSaved("1", "0", "0", source, chosen);
}

class CloseDuringJob : public Close {
 protected:
  // A job long enough to be caught working: many big files whose blocks the copy must write.
  // Each is small enough that a stop waiting for the file in hand still comes quickly.
  static constexpr int kFiles = 96;
  static constexpr long long kFileSize = 64LL << 20;

  void SetUp() override {
    source_ = box_.Path("source\\");
    target_ = box_.Path("target\\");
    MakeFolders(source_ + "big");
    MakeFolders(target_);
    for (int i = 0; i < kFiles; ++i) {
      MakeSparseFile(source_ + "big\\file" + std::to_string(i) + ".bin", kFileSize);
    }
    Start(SettingsText(0, 0, 0, source_, target_));
    SendCommand(window_, 16);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(window_) == "Plivex: Working..."; }));
  }

  // Asks to close and returns the question box.
  HWND RequestClose() {
    PostMessageA(window_, WM_CLOSE, 0, 0);
    const HWND box = plivex_.WaitForMessageBox();
    if (!box) return nullptr;
    EXPECT_EQ(MessageText(box), kCancelJobQuestion);
    EXPECT_EQ(GetWindow(box, GW_OWNER), window_);
    EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
    EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
    // No is the default button.
    EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(box, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    return box;
  }

  std::string source_, target_;
};

TEST_F(CloseDuringJob, WorkingStateDisablesControlsGreysLabelsAndIgnoresPanels) {
  for (int id : kJobControlIds) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, id))) << id;
  const HWND sourceLabel = GetWindow(window_, GW_CHILD);
  EXPECT_TRUE(IsWindowEnabled(sourceLabel));
  EXPECT_TRUE(IsWindowEnabled(GetWindow(sourceLabel, GW_HWNDNEXT)));
  EXPECT_TRUE(IsWindowVisible(window_));
  // A click on a panel would minimise the window and open the folder; during a job it does nothing.
  SendNotifyMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(6, 8));
  ASSERT_TRUE(Settle(window_));
  EXPECT_FALSE(IsIconic(window_));
  EXPECT_EQ(plivex_.DialogWindow(), nullptr);
  // The labels are repainted in the system's grey-text colour.
  const COLORREF gray = GetSysColor(COLOR_GRAYTEXT);
  MoveToCorner(window_, 1);
  EXPECT_TRUE(WaitUntil([&] { return DarkestPixel(sourceLabel) == gray; }))
      << std::hex << DarkestPixel(sourceLabel) << " instead of " << gray;
}

TEST_F(CloseDuringJob, NoKeepsTheJobAndYesStopsItWithoutAPartialFile) {
  HWND box = RequestClose();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(AnswerMessageBox(box, IDNO));
  const long long afterNo = TreeBytes(target_);
  ASSERT_TRUE(WaitUntil([&] { return TreeBytes(target_) > afterNo; }))
      << "the job should go on after No";
  EXPECT_EQ(WindowText(window_), "Plivex: Working...");
  EXPECT_TRUE(IsWindowVisible(window_));

  box = RequestClose();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(AnswerMessageBox(box, IDYES));
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u);

  int copied = 0;
  const long long bytes = TreeBytes(target_, &copied);
  EXPECT_LT(bytes, kFiles * kFileSize) << "the job should have been stopped early";
  // Every file in the target is whole: a stopped copy leaves nothing under the real name.
  EXPECT_EQ(bytes, copied * kFileSize) << copied << " files, " << bytes << " bytes";
  ExpectSaved("0", "0", "0", source_, target_);
}

}  // namespace
