// The main window while another program's window is the active one: keys already queued for it
// still work its controls, and the folder browser it opens belongs to it.
#include <gtest/gtest.h>

#include "plivex_driver.h"

namespace {

class InactiveWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path(""))));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(Activate(other_.Handle())) << "the test's own window did not become active";
  }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
  OwnActiveWindow other_;
};

// As a key typed just before the window became active arrives.
TEST_F(InactiveWindow, AnAccessKeyInItsQueueTogglesTheBox) {
  PostMessageA(window_, WM_SYSCHAR, 'c', 1 << 29);
  EXPECT_TRUE(WaitUntil(
      [&] { return SendMessageA(GetDlgItem(window_, 15), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
}

TEST_F(InactiveWindow, TheFolderBrowserBelongsToTheMainWindow) {
  SendCommand(window_, 10);
  HWND browser = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (browser = plivex_.DialogWindow()) != nullptr; }));
  EXPECT_EQ(GetWindow(browser, GW_OWNER), window_);
  ASSERT_TRUE(AnswerMessageBox(browser, IDCANCEL));
}

}  // namespace
