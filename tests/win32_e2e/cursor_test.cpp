// The hand cursor over a folder panel: it is what the window shows whenever the system asks it
// for a cursor there, not only right after a mouse move.
#include <gtest/gtest.h>

#include "plivex_driver.h"

namespace {

// Moves the mouse as a user would, to a point in the window's client area.
void MoveMouseTo(HWND window, int x, int y) {
  POINT point = {x, y};
  ClientToScreen(window, &point);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = point.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = point.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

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
  // of the buttons, wherever the pointer was before.
  void Start(const std::string& settings = "") {
    if (!settings.empty()) WriteTextFile(box_.Path("Plivex.ini"), settings);
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Folder())));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
    POINT free = {100, 130};
    ClientToScreen(window_, &free);
    SetCursorPos(free.x, free.y);
    ASSERT_TRUE(Activate(window_));
    MoveMouseTo(window_, 100, 130);
    ASSERT_TRUE(WaitUntil([] { return ShownCursor() != nullptr; }));
    arrow_ = ShownCursor();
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
    MoveMouseTo(window_, point.x, point.y);
    // The move may pass other controls first: the hand is the cursor that then stays.
    HCURSOR hand = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      const HCURSOR previous = hand;
      hand = ShownCursor();
      return hand != arrow_ && hand == previous;
    })) << "no hand after the move";
    AskForCursor(window_);
    EXPECT_EQ(ShownCursor(), hand);
    MoveMouseTo(window_, 100, 130);
    EXPECT_TRUE(WaitUntil([&] { return ShownCursor() == arrow_; })) << "the arrow did not return";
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
    MoveMouseTo(window_, point.x, point.y);
    // Once the window has answered this request, its answer is what shows.
    AskForCursor(window_);
    EXPECT_EQ(ShownCursor(), arrow_);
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
