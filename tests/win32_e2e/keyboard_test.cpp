// Dialog-style keyboard handling of the main window: access keys, Tab, Enter and Esc.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

class Keyboard : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Folder())));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
    thread_ = GetWindowThreadProcessId(window_, nullptr);
  }

  void AltKey(char letter) {
    PostMessageA(Focus(), WM_SYSCHAR, static_cast<WPARAM>(letter), 1 << 29);
  }
  void Key(WPARAM virtualKey) {
    PostMessageA(Focus(), WM_KEYDOWN, virtualKey, 0);
    PostMessageA(Focus(), WM_KEYUP, virtualKey, 0xC0000001);
  }
  HWND Focus() {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread_, &info);
    return info.hwndFocus ? info.hwndFocus : window_;
  }
  LRESULT Check(int id) { return SendMessageA(GetDlgItem(window_, id), BM_GETCHECK, 0, 0); }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
  DWORD thread_ = 0;
};

TEST_F(Keyboard, AltLettersToggleTheCheckBoxes) {
  const struct {
    char letter;
    int id;
  } keys[] = {{'c', 15}, {'u', 14}, {'a', 13}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.letter);
    AltKey(key.letter);
    EXPECT_TRUE(WaitUntil([&] { return Check(key.id) == BST_CHECKED; }));
  }
}

TEST_F(Keyboard, TabMovesAmongTheTabStopsOnly) {
  const int order[] = {15, 14, 13, 10, 11, 12, 16, 15};
  for (int id : order) {
    Key(VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return Focus() == GetDlgItem(window_, id); }))
        << "expected focus on control " << id << ", got " << GetDlgCtrlID(Focus());
  }
}

TEST_F(Keyboard, EnterAndEscapeChangeNothing) {
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  // Posted after the two keys, so once it shows they have been handled.
  AltKey('c');
  ASSERT_TRUE(WaitUntil([&] { return Check(15) == BST_CHECKED; }));
  EXPECT_EQ(plivex_.DialogWindow(), nullptr);
  EXPECT_TRUE(plivex_.Running());
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(WindowText(window_), "Plivex");
}

TEST_F(Keyboard, AltPPressesTheRunButton) {
  AltKey('p');
  const HWND message = plivex_.WaitForMessageBox();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(MessageText(message), kSourceMissingMessage);
  ASSERT_TRUE(AnswerMessageBox(message, IDOK));
}

}  // namespace
