// Dialog-style keyboard handling of the main window, typed as a user types: access keys, Tab,
// Enter and Esc, an ampersand in a folder name, and keys typed ahead of a job's start. The window
// is active before the first key, and each key's effect is awaited before the next one.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

class Keyboard : public testing::Test {
 protected:
  void Start(const std::string& settings = "", const ProgramCopyGate* gate = nullptr) {
    if (!settings.empty()) WriteTextFile(box_.Path("Plivex.ini"), settings);
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "", gate));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
    thread_ = GetWindowThreadProcessId(window_, nullptr);
    ASSERT_TRUE(Activate(window_));
  }

  HWND Focus() {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread_, &info);
    return info.hwndFocus;
  }
  LRESULT Check(int id) { return SendMessageA(GetDlgItem(window_, id), BM_GETCHECK, 0, 0); }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
  DWORD thread_ = 0;
};

TEST_F(Keyboard, AltLettersToggleTheCheckBoxes) {
  Start();
  const struct {
    char letter;
    int id;
  } keys[] = {{'C', 15}, {'U', 14}, {'A', 13}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.letter);
    TypeKeys({{static_cast<WORD>(key.letter), 1}});
    EXPECT_TRUE(WaitUntil([&] { return Check(key.id) == BST_CHECKED; }));
  }
}

TEST_F(Keyboard, TabMovesAmongTheTabStopsOnly) {
  Start();
  const int order[] = {15, 14, 13, 10, 11, 12, 16, 15};
  for (int id : order) {
    TypeKeys({{VK_TAB, 0}});
    EXPECT_TRUE(WaitUntil([&] { return Focus() == GetDlgItem(window_, id); }))
        << "expected focus on control " << id << ", got " << GetDlgCtrlID(Focus());
  }
}

TEST_F(Keyboard, EnterAndEscapeChangeNothing) {
  Start();
  // Alt+C comes after the two keys, so once it shows they have been handled.
  TypeKeys({{VK_RETURN, 0}, {VK_ESCAPE, 0}, {'C', 1}});
  ASSERT_TRUE(WaitUntil([&] { return Check(15) == BST_CHECKED; }));
  EXPECT_EQ(plivex_.DialogWindow(), nullptr);
  EXPECT_TRUE(plivex_.Running());
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(WindowText(window_), "Plivex");
}

TEST_F(Keyboard, AltPPressesTheRunButton) {
  Start();
  TypeKeys({{'P', 1}});
  const HWND message = plivex_.WaitForMessageBox();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(MessageText(message), kSourceMissingMessage);
  ASSERT_TRUE(AnswerMessageBox(message, IDOK));
}

// A folder label shows the path as it is: its ampersand marks no access key that would take
// Alt+P from the run button.
TEST_F(Keyboard, AnAmpersandInAFolderIsShownAsItIsAndTakesNoKey) {
  const std::string source = box_.Path("R&P\\");
  MakeFolders(source);
  Start(SettingsText(0, 0, 0, source, box_.Path("missing\\")));
  EXPECT_EQ(WindowText(GetWindow(window_, GW_CHILD)), source);
  TypeKeys({{'P', 1}});
  const HWND message = plivex_.WaitForMessageBox();
  ASSERT_NE(message, nullptr) << "Alt+P did not press the run button";
  EXPECT_EQ(MessageText(message), kTargetMissingMessage);
  ASSERT_TRUE(AnswerMessageBox(message, IDOK));
}

// Alt+P starts a job; Alt+S typed right behind it reaches the window before the job has switched
// it to working. The folders stay as they are and no chooser opens.
TEST_F(Keyboard, AltSTypedAheadOfAJobOpensNoChooser) {
  const std::string source = box_.Path("source\\");
  const std::string target = box_.Path("target\\");
  MakeFolders(source);
  MakeFolders(target);
  WriteFile(source + "a.bin", "new");
  ProgramCopyGate gate(box_.Path(""));
  gate.Close();
  Start(SettingsText(0, 0, 0, source, target), &gate);
  TypeKeys({{'P', 1}, {'S', 1}, {'T', 1}});
  ASSERT_TRUE(gate.WaitForCopy()) << "the job never reached a copy";
  ASSERT_TRUE(WaitUntil([&] { return WindowText(window_) == "Plivex: Working..."; }));
  // A chooser that a key opened before the switch to working exists by now: the window answers
  // the job's requests from its loops, the chooser's included. A key still queued after the
  // switch finds the buttons disabled.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(window_, 10)); }));
  ASSERT_TRUE(Settle(window_));
  EXPECT_EQ(plivex_.DialogWindow(), nullptr) << "a chooser opened during the job";
  EXPECT_EQ(WindowText(GetWindow(window_, GW_CHILD)), source);
  EXPECT_EQ(WindowText(window_), "Plivex: Working...") << "the job was not held while checked";
  EXPECT_FALSE(FileExists(target + "a.bin")) << "the copy was not held";
  PostMessageA(window_, WM_CLOSE, 0, 0);
  const HWND question = plivex_.WaitForMessageBox();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(AnswerMessageBox(question, IDYES));
  ASSERT_TRUE(WaitForStopRequest(window_));
  gate.Open();
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_FALSE(FileExists(target + "a.bin")) << "the stop did not catch the held copy";
  EXPECT_EQ(ProfileValue(box_.Path("Plivex.ini"), "Source Folder"), source);
  EXPECT_EQ(ProfileValue(box_.Path("Plivex.ini"), "Target Folder"), target);
}

}  // namespace
