// Clicking a folder panel: the hit rule on the frame rectangles, and the message for a folder
// that does not exist.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

struct ClickCase {
  int x, y;
  int hits;  // 1 when the point lies inside a panel's frame
};

TEST(FolderPanels, ClickInsideAFrameReportsTheMissingFolderAndOutsideDoesNothing) {
  Sandbox box;
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Path(""))));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  // The cursor is one of the two ways to hit a panel: keep it off the window.
  SetCursorPos(0, 0);
  const ClickCase cases[] = {
      {6, 8, 1},     // top left corner of the source frame
      {167, 29, 1},  // its last column and row
      {168, 8, 0},   // right edge: outside
      {6, 30, 0},    // bottom edge: outside, and above the target frame
      {100, 38, 1},  // top row of the target frame
      {100, 60, 0},  // below the target frame
      {200, 50, 0},  // among the buttons
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << ", " << c.y);
    SendNotifyMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    ASSERT_TRUE(Settle(window));
    const HWND message = plivex.MessageBoxWindow();
    if (!c.hits) {
      EXPECT_EQ(message, nullptr);
      continue;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(MessageText(message), kFolderMissingMessage);
    EXPECT_EQ(GetWindow(message, GW_OWNER), window);
    ASSERT_TRUE(AnswerMessageBox(message, IDOK));
    EXPECT_FALSE(IsIconic(window)) << "a missing folder does not minimise the window";
  }
  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

// The file browser is the system's, from the Windows folder, whatever lies beside the program
// (its own folder is also the current one); the command line keeps the form "explorer " and the
// folder, blanks and final backslash as they are.
TEST(FolderPanels, AClickStartsTheSystemsFileBrowserWithTheFolderAsItIs) {
  Sandbox box;
  const std::string source = box.Path("My Files\\");
  MakeFolders(source);
  WriteTextFile(box.Path("Plivex.ini"), SettingsText(0, 0, 0, source, ""));
  ASSERT_TRUE(CopyFileA(BuildFilePath(PLIVEX_EXPLORER_STAND_IN).c_str(),
                        box.Path("explorer.exe").c_str(), FALSE));
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Path(""))));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  SetCursorPos(0, 0);
  SendNotifyMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != 0; }));
  DWORD browser = 0;
  ASSERT_TRUE(WaitUntil([&] { return (browser = FindChildProcess(plivex.Id(), "explorer.exe")); }))
      << "no file browser was started";
  // A process just created may not have its command line in place yet.
  std::string commandLine;
  WaitUntil([&] { return !(commandLine = ProcessCommandLine(browser)).empty(); });
  const std::string program = ProcessImagePath(browser);
  EndProcess(browser);
  char windows[MAX_PATH] = "";
  GetWindowsDirectoryA(windows, MAX_PATH);
  // Wine runs its own explorer for the Windows folder's, from the system folder inside it.
  const std::string windowsFolder = std::string(windows) + "\\";
  EXPECT_EQ(lstrcmpiA(program.substr(0, windowsFolder.size()).c_str(), windowsFolder.c_str()), 0)
      << program;
  EXPECT_EQ(commandLine, "explorer " + source);
  EXPECT_FALSE(FileExists(box.Path("explorer-started.txt")))
      << "the program beside plivex ran: " << ReadTextFile(box.Path("explorer-started.txt"));
}

}  // namespace
