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
  void Start(const std::string& settings = "", const ProgramCopyGate* gate = nullptr) {
    if (!settings.empty()) WriteTextFile(box_.Path("Plivex.ini"), settings);
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "", gate));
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
  MakeFolders(source);
  MakeFolders(target);
  WriteFile(source + "a.bin", "new");
  ProgramCopyGate gate(box_.Path(""));
  gate.Close();
  Start(SettingsText(0, 0, 0, source, target), &gate);
  SendCommand(window_, 16);
  ASSERT_TRUE(gate.WaitForCopy()) << "the job never reached a copy";
  ASSERT_TRUE(WaitUntil([&] { return WindowText(window_) == "Plivex: Working..."; }));
  for (const PanelPoint& point : kPanelPoints) {
    SCOPED_TRACE(point.where);
    EXPECT_EQ(PointAt(point.x, point.y), arrow_);
  }
  EXPECT_EQ(WindowText(window_), "Plivex: Working...") << "the job was not held while checked";
  EXPECT_FALSE(FileExists(target + "a.bin")) << "the copy was not held";
  PostMessageA(window_, WM_CLOSE, 0, 0);
  const HWND question = plivex_.WaitForMessageBox();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(AnswerMessageBox(question, IDYES));
  ASSERT_TRUE(WaitForStopRequest(window_));
  gate.Open();
  DWORD code = 1;
  EXPECT_TRUE(plivex_.WaitForExit(code));
  EXPECT_FALSE(FileExists(target + "a.bin")) << "the stop did not catch the held copy";
}

}  // namespace
