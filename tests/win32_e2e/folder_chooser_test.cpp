// The Source and Target buttons: the system's folder browser, opened at the right folder, and
// what a choice or a cancel does to the label.
#include <gtest/gtest.h>

#include <windows.h>

#include "plivex_driver.h"

namespace {

class FolderChooser : public testing::Test {
 protected:
  explicit FolderChooser(const std::string& parent = "") : box_(parent) {}

  void SetUp() override {
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path(""))));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
  }

  // Presses the button and waits for the browser; returns it.
  HWND OpenBrowser(int commandId) {
    SendCommand(window_, commandId);
    HWND browser = nullptr;
    WaitUntil([&] { return (browser = plivex_.DialogWindow()) != nullptr; });
    return browser;
  }

  std::string LabelText(int index) {
    HWND label = GetWindow(window_, GW_CHILD);
    if (index == 1) label = GetWindow(label, GW_HWNDNEXT);
    return WindowText(label);
  }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
};

TEST_F(FolderChooser, CancelChangesNothing) {
  const HWND browser = OpenBrowser(10);
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(AnswerMessageBox(browser, IDCANCEL));
  ASSERT_TRUE(Settle(window_));
  EXPECT_EQ(LabelText(0), "");
  EXPECT_EQ(plivex_.DialogWindow(), nullptr);
}

// Wine's browser walks down to its initial folder by listing each folder on the way, and gives up
// when a listing changes under it: this test's program lives where no other test makes folders.
class FolderChooserAtRoot : public FolderChooser {
 protected:
  FolderChooserAtRoot() : FolderChooser("C:\\") {}
};

TEST_F(FolderChooserAtRoot, WithNoFolderItOpensAtTheProgramsFolderAndStoresItWithABackslash) {
  // Both folders empty: the browser preselects the executable's own folder.
  for (int panel = 0; panel < 2; ++panel) {
    SCOPED_TRACE(panel == 0 ? "source" : "target");
    const HWND browser = OpenBrowser(10 + panel);
    ASSERT_NE(browser, nullptr);
    const HWND tree = FindTreeView(browser);
    ASSERT_NE(tree, nullptr);
    // The browser may still be walking down to the folder when it appears.
    const std::string folder = box_.Root();
    const std::string name = folder.substr(folder.rfind('\\') + 1);
    const std::wstring wideName(name.begin(), name.end());  // ASCII
    EXPECT_TRUE(WaitUntil([&] { return SelectedTreeItemText(tree) == wideName; }))
        << "expected " << name;
    ASSERT_TRUE(AnswerMessageBox(browser, IDOK));
    ASSERT_TRUE(Settle(window_));
    EXPECT_EQ(LabelText(panel), box_.Path(""));
  }
  // The chosen folders are what a close saves.
  PostMessageA(window_, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(ProfileValue(box_.Path("Plivex.ini"), "Source Folder"), box_.Path(""));
  EXPECT_EQ(ProfileValue(box_.Path("Plivex.ini"), "Target Folder"), box_.Path(""));
}

}  // namespace
