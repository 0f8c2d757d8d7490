// The main window as the user first sees it: size, place, the nine controls and their contents.
#include <gtest/gtest.h>

#include <vector>

#include "plivex_driver.h"

namespace {

// One expected child window, listed in the order the main window's children are enumerated.
struct ExpectedControl {
  const char* className;
  const char* caption;
  int id;
  int x, y, width, height;  // width 0: a check box, as wide as its caption plus 24
  // Compared exactly, with no bits masked.
  LONG style;
};

// The two labels carry no caption here, since they show the folders, which
// ControlsShowTheSettingsFile checks.
const ExpectedControl kControls[] = {
    // The folder labels draw an ampersand as it is (SS_NOPREFIX).
    {"Static", "", 0, 10, 12, 154, 16, 0x50000080},
    {"Static", "", 0, 10, 42, 154, 16, 0x50000080},
    {"Button", "Syn&chronize Target", 15, 7, 68, 0, 0, 0x50010003},
    {"Button", "Minimize On &Use", 14, 7, 88, 0, 0, 0x50010003},
    {"Button", "&Auto Exit", 13, 7, 108, 0, 0, 0x50010003},
    {"Button", "&Source", 10, 174, 7, 62, 24, 0x50012000},
    {"Button", "&Target", 11, 174, 37, 62, 24, 0x50012000},
    {"Button", "&Help", 12, 174, 67, 62, 24, 0x50012000},
    {"Button", "&Plivex", 16, 174, 97, 62, 24, 0x50012000},
};

// The caption measured as the program measures it: ampersand included, in DEFAULT_GUI_FONT.
SIZE CaptionSize(const char* caption) {
  // A memory DC compatible with the screen; the previous object is selected back before DeleteDC.
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {};
  GetTextExtentPoint32A(dc, caption, lstrlenA(caption), &size);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return size;
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  // Children in z-order: GW_CHILD gives the topmost, GW_HWNDNEXT each one below it.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

class WindowLayout : public testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(box_.Path("source"));
    MakeFolders(box_.Path("target"));
    // SettingsText(1, 0, 1, ...) turns check box 15 on, 14 off and 13 on, as
    // ControlsShowTheSettingsFile expects.
    WriteTextFile(box_.Path("Plivex.ini"),
                  SettingsText(1, 0, 1, box_.Path("source\\"), box_.Path("target\\")));
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path(""))));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(Settle(window_));
  }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
};

TEST_F(WindowLayout, WindowIs248By162CentredOnTheWorkArea) {
  EXPECT_EQ(WindowText(window_), "Plivex");
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT rect = {};
  GetWindowRect(window_, &rect);
  EXPECT_EQ(rect.right - rect.left, 248);
  EXPECT_EQ(rect.bottom - rect.top, 162);
  // Integer centring: on a 1920 by 1040 work area at the origin, left is (1920 - 248) / 2 = 836
  // and top is (1040 - 162) / 2 = 439.
  EXPECT_EQ(rect.left, work.left + ((work.right - work.left) - 248) / 2);
  EXPECT_EQ(rect.top, work.top + ((work.bottom - work.top) - 162) / 2);
  // Caption, system menu and minimise box; no maximise box, no sizing frame.
  const LONG style = GetWindowLongA(window_, GWL_STYLE) & ~(WS_VISIBLE | WS_CLIPSIBLINGS);
  // WS_VISIBLE and WS_CLIPSIBLINGS are masked off above, so the check does not depend on the
  // window being shown or on the system adding clip-siblings.
  EXPECT_EQ(static_cast<DWORD>(style), 0x80CA0000u);
  // Only WS_EX_WINDOWEDGE is masked out, so no other extended style may be set.
  EXPECT_EQ(GetWindowLongA(window_, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
}

TEST_F(WindowLayout, NineControlsInOrderWithTheirIdsPlacesAndStyles) {
  const std::vector<HWND> children = Children(window_);
  // A count mismatch stops the test before kControls is indexed by child position.
  ASSERT_EQ(children.size(), std::size(kControls));
  for (size_t i = 0; i < children.size(); ++i) {
    const ExpectedControl& want = kControls[i];
    const HWND control = children[i];
    SCOPED_TRACE(testing::Message() << "control " << i + 1 << " \"" << want.caption << '"');
    EXPECT_STRCASEEQ(ClassName(control).c_str(), want.className);
    EXPECT_EQ(GetDlgCtrlID(control), want.id);
    EXPECT_EQ(GetWindowLongA(control, GWL_STYLE), want.style);
    EXPECT_EQ(GetWindowLongA(control, GWL_EXSTYLE), 0);
    // Labels (id 0) are skipped here: their text is the folder from the settings file.
    if (want.id != 0) {
      EXPECT_EQ(WindowText(control), want.caption);
    }
    const RECT rect = RectIn(control, window_);
    EXPECT_EQ(rect.left, want.x);
    EXPECT_EQ(rect.top, want.y);
    int width = want.width;
    int height = want.height;
    // Check boxes are sized from their caption: for "&Auto Exit", the width is the caption's
    // measured cx plus 24 and the height is its cy.
    if (width == 0) {
      const SIZE caption = CaptionSize(want.caption);
      width = caption.cx + 24;
      height = caption.cy;
    }
    EXPECT_EQ(rect.right - rect.left, width);
    EXPECT_EQ(rect.bottom - rect.top, height);
  }
}

TEST_F(WindowLayout, ControlsShowTheSettingsFile) {
  const std::vector<HWND> children = Children(window_);
  ASSERT_EQ(children.size(), std::size(kControls));
  EXPECT_EQ(WindowText(children[0]), box_.Path("source\\"));
  EXPECT_EQ(WindowText(children[1]), box_.Path("target\\"));
  EXPECT_EQ(SendMessageA(GetDlgItem(window_, 15), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(GetDlgItem(window_, 14), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(GetDlgItem(window_, 13), BM_GETCHECK, 0, 0), BST_CHECKED);
  // At idle every child, labels included, is enabled.
  for (HWND control : children) EXPECT_TRUE(IsWindowEnabled(control));
  // Idle labels are written in black.
  MoveToCorner(window_, 0);
  // Polled, since the labels may repaint some time after the move; the failure prints the darkest
  // colour found, in hex.
  EXPECT_TRUE(WaitUntil([&] { return DarkestPixel(children[0]) == RGB(0, 0, 0); }))
      << std::hex << DarkestPixel(children[0]);
}

}  // namespace
