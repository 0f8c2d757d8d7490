// Closing the window: while idle it saves and ends at once; during a job it asks first.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

// Written by hand with an extra section, which a save keeps as it is.
const char kExtraSection[] = "[Other]\r\nKeep=me\r\n";

// A file's text for a failure message: a big one by its size only.
std::string Shown(const std::string& text) {
  return text.size() <= 64 ? text : std::to_string(text.size()) + " bytes";
}

class Close : public testing::Test {
 protected:
  void Start(const std::string& settings, const ProgramCopyGate* gate = nullptr) {
    WriteTextFile(box_.Path("Plivex.ini"), settings + kExtraSection);
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "", gate));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
  }

  void ExpectSaved(const char* synchronize, const char* minimize, const char* autoExit,
                   const std::string& source, const std::string& target) {
    const std::string ini = box_.Path("Plivex.ini");
    // A save sets the five keys and keeps every other line as it was.
    EXPECT_NE(ReadTextFile(ini).find(kExtraSection), std::string::npos);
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

// A log-off or shut-down with the window open saves what it shows, as a close does.
TEST_F(Close, TheEndOfTheSessionSavesTheControls) {
  const std::string source = box_.Path("source\\");
  MakeFolders(source);
  Start(SettingsText(0, 0, 0, source, ""));
  SendMessageA(GetDlgItem(window_, 14), BM_SETCHECK, BST_CHECKED, 0);
  const HWND targetLabel = GetWindow(GetWindow(window_, GW_CHILD), GW_HWNDNEXT);
  const std::string chosen = box_.Path("chosen target\\");
  SendMessageA(targetLabel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(chosen.c_str()));

  EXPECT_EQ(SendMessageA(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  SendMessageA(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  ExpectSaved("0", "1", "0", source, chosen);
}

class CloseDuringJob : public Close {
 protected:
  // The job is caught at the first read of a file with an older backup in the target, larger
  // than one read, so a stop lands in the middle of its copy.
  void SetUp() override {
    source_ = box_.Path("source\\");
    target_ = box_.Path("target\\");
    MakeFolders(source_);
    MakeFolders(target_);
    content_.assign(3 << 20, 'n');
    WriteFile(source_ + "big.bin", content_, kBaseTime + 600 * 10000000LL);
    WriteFile(target_ + "big.bin", "old backup", kBaseTime);
    gate_.Close();
    Start(SettingsText(0, 0, 0, source_, target_), &gate_);
    SendCommand(window_, 16);
    ASSERT_TRUE(gate_.WaitForCopy()) << "the job never reached a copy";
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

  std::string source_, target_, content_;
  ProgramCopyGate gate_{box_.Path("")};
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
  EXPECT_EQ(WindowText(window_), "Plivex: Working...") << "the job was not held while checked";
  EXPECT_EQ(Shown(ReadTextFile(target_ + "big.bin")), "old backup") << "the copy was not held";
}

TEST_F(CloseDuringJob, NoKeepsTheJobWhichEndsWithTheFileWhole) {
  const HWND box = RequestClose();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(AnswerMessageBox(box, IDNO));
  ASSERT_TRUE(Settle(window_));
  EXPECT_EQ(WindowText(window_), "Plivex: Working...");
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(Shown(ReadTextFile(target_ + "big.bin")), "old backup");

  gate_.Open();
  ASSERT_TRUE(WaitUntil([&] { return WindowText(window_) == "Plivex"; }))
      << "the job did not end after No";
  EXPECT_TRUE(plivex_.Running());
  EXPECT_EQ(Shown(ReadTextFile(target_ + "big.bin")), Shown(content_));
  int files = 0;
  TreeBytes(target_, &files);
  EXPECT_EQ(files, 1) << "a temporary stayed";
}

TEST_F(CloseDuringJob, YesStopsItWithoutAPartialFile) {
  const HWND box = RequestClose();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(AnswerMessageBox(box, IDYES));
  ASSERT_TRUE(WaitForStopRequest(window_));
  gate_.Open();
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u);
  // The stop came in the middle of the copy: the old backup stays whole, no temporary is left.
  EXPECT_EQ(Shown(ReadTextFile(target_ + "big.bin")), "old backup");
  int files = 0;
  TreeBytes(target_, &files);
  EXPECT_EQ(files, 1) << "a temporary stayed";
  ExpectSaved("0", "0", "0", source_, target_);
}

}  // namespace
