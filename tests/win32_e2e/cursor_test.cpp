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

TEST(Cursor, OverAPanelTheHandStaysWhenTheWindowIsAskedAgain) {
  Sandbox box;
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Folder())));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  // Below the panels and left of the buttons: the class's arrow, wherever the pointer was.
  POINT free = {100, 130};
  ClientToScreen(window, &free);
  SetCursorPos(free.x, free.y);
  ASSERT_TRUE(Activate(window));
  MoveMouseTo(window, 100, 130);
  ASSERT_TRUE(WaitUntil([] { return ShownCursor() != nullptr; }));
  const HCURSOR arrow = ShownCursor();

  const struct {
    int x, y;
    const char* where;
  } points[] = {{20, 20, "source label"}, {7, 9, "source frame"}, {100, 58, "target frame"}};
  for (const auto& point : points) {
    SCOPED_TRACE(point.where);
    MoveMouseTo(window, point.x, point.y);
    // The move may pass other controls first: the hand is the cursor that then stays.
    HCURSOR hand = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      const HCURSOR previous = hand;
      hand = ShownCursor();
      return hand != arrow && hand == previous;
    })) << "no hand after the move";
    AskForCursor(window);
    EXPECT_EQ(ShownCursor(), hand);
    MoveMouseTo(window, 100, 130);
    EXPECT_TRUE(WaitUntil([&] { return ShownCursor() == arrow; })) << "the arrow did not return";
  }
}

}  // namespace
