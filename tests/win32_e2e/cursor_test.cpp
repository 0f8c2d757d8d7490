// The hand cursor over a folder panel: it is what the window answers whenever the system asks it
// for a cursor there (WM_SETCURSOR comes before every mouse move, and at other times), not a
// cursor set once after a move that the class cursor undoes.
#include <gtest/gtest.h>

#include "plivex_driver.h"

namespace {

HCURSOR ShownCursor() {
  CURSORINFO info = {};
  info.cbSize = sizeof info;
  GetCursorInfo(&info);
  return info.hCursor;
}

// Asks the window for its cursor, as the system does after a key press or when a window above
// it goes away.
void AskForCursor(HWND window) {
  SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

class Cursor : public testing::Test {
 protected:
  // Starts the program, makes its window active and learns its arrow below the panels and left
  // of the buttons.
  void Start(const std::string& settings = "") {
    if (!settings.empty()) WriteTextFile(box_.Path("Plivex.ini"), settings);
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path(""))));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
    arrow_ = PointAt(100, 130);
    ASSERT_NE(arrow_, nullptr);
  }

  // Puts the pointer on a point of the client area, asks the window for its cursor there and
  // returns what shows. The cursor shown is the active window's, so the window is made active.
  HCURSOR PointAt(int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window_, &point);
    // The display reports each move of the pointer back later; until those reports are in, the
    // position can still fall back to an earlier point. It counts once it stays put.
    int steady = 0;
    EXPECT_TRUE(WaitUntil([&] {
      POINT now = {};
      GetCursorPos(&now);
      if (now.x == point.x && now.y == point.y) return ++steady >= 5;
      SetCursorPos(point.x, point.y);
      steady = 0;
      return false;
    }));
    EXPECT_TRUE(Activate(window_));
    AskForCursor(window_);
    return ShownCursor();
  }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
  HCURSOR arrow_ = nullptr;
};

struct PanelPoint {
  int x, y;
  const char* where;
};
const PanelPoint kPanelPoints[] = {
    {20, 20, "source label"}, {7, 9, "source frame"}, {100, 58, "target frame"}};

TEST_F(Cursor, OverAPanelTheHandStaysWhenTheWindowIsAskedAgain) {
  Start();
  for (const PanelPoint& point : kPanelPoints) {
    SCOPED_TRACE(point.where);
    const HCURSOR hand = PointAt(point.x, point.y);
    EXPECT_NE(hand, arrow_) << "no hand over the panel";
    AskForCursor(window_);
    EXPECT_EQ(ShownCursor(), hand);
    EXPECT_EQ(PointAt(100, 130), arrow_) << "the arrow did not return";
  }
}

TEST_F(Cursor, DuringAJobThePanelsShowTheArrow) {
  const std::string source = box_.Path("source\\");
  const std::string target = box_.Path("target\\");
  MakeFolders(source + "big");
  MakeFolders(target);
  for (int i = 0; i < 32; ++i) {
    MakeSparseFile(source + "big\\file" + std::to_string(i) + ".bin", 64LL << 20);
  }
  Start(SettingsText(0, 0, 0, source, target));
  SendCommand(window_, 16);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(window_) == "Plivex: Working..."; }));
  for (const PanelPoint& point : kPanelPoints) {
    SCOPED_TRACE(point.where);
    EXPECT_EQ(PointAt(point.x, point.y), arrow_);
  }
  ASSERT_EQ(WindowText(window_), "Plivex: Working...") << "the job ended too soon to tell";
  PostMessageA(window_, WM_CLOSE, 0, 0);
  const HWND question = plivex_.WaitForMessageBox();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(AnswerMessageBox(question, IDYES));
  DWORD code = 1;
  EXPECT_TRUE(plivex_.WaitForExit(code));
}

}  // namespace
