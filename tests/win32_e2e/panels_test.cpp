// Clicking a folder panel: the hit rule on the frame rectangles, and the message for a folder
// that does not exist.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

struct TipSearch {
  HWND owner, found;
};

BOOL CALLBACK FindTip(HWND candidate, LPARAM data) {
  TipSearch& search = *reinterpret_cast<TipSearch*>(data);
  if (GetWindow(candidate, GW_OWNER) != search.owner ||
      ClassName(candidate) != "tooltips_class32") {
    return TRUE;
  }
  search.found = candidate;
  return FALSE;
}

// The program's tooltip window (owned by its main window), or null.
HWND PanelTip(HWND window) {
  TipSearch search = {window, nullptr};
  EnumWindows(FindTip, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// What the tip holds for tool `id` of the main window: its text and rectangle, read through a
// record in the program's own memory, where the tip writes them.
struct ToolState {
  std::wstring text;
  RECT rect = {};
  int found = 0;
};

ToolState ReadTool(HWND tip, HWND window, UINT_PTR id) {
  ToolState state;
  DWORD processId = 0;
  GetWindowThreadProcessId(tip, &processId);
  const HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return state;
  const size_t textChars = 2048;
  char* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote) {
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = window;
    tool.uId = id;
    tool.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof tool);
    WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr);
    if (SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(remote))) {
      TTTOOLINFOW read = {};
      ReadProcessMemory(process, remote, &read, sizeof read, nullptr);
      state.rect = read.rect;
      state.found = 1;
      WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr);
      SendMessageW(tip, TTM_GETTEXTW, textChars, reinterpret_cast<LPARAM>(remote));
      std::vector<wchar_t> text(textChars + 1, L'\0');
      ReadProcessMemory(process, remote + sizeof tool, text.data(), textChars * sizeof(wchar_t),
                        nullptr);
      state.text = text.data();
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return state;
}

std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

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

// A folder of the test's own right below the drive's top, removed with everything in it.
class TopFolder {
 public:
  explicit TopFolder(const std::string& name)
      : path_("C:\\" + name + " " + std::to_string(GetCurrentProcessId()) + "\\") {
    MakeFolders(path_);
  }
  ~TopFolder() { RemoveTree(path_); }
  TopFolder(const TopFolder&) = delete;
  TopFolder& operator=(const TopFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The labels clip a long folder; each panel's tip holds it whole, over the panel's frame, from the
// settings at the start and from the folder browser after a choice. The program lives in a folder
// with a long name at the drive's top, where the browser opens for a panel with no folder yet (see
// the folder chooser's tests for why at the top).
TEST(FolderPanels, EachPanelsTipShowsItsWholeFolder) {
  const TopFolder top("Plivex tips, a folder whose name runs well past the width of a panel");
  const std::string home = top.Path();
  const std::string source = home + "source & its backups, kept here for a long while\\";
  WriteTextFile(home + "Plivex.ini", SettingsText(0, 0, 0, source, ""));
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(home)));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  const HWND tip = PanelTip(window);
  ASSERT_NE(tip, nullptr) << "no tooltip window";
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

  const RECT frames[] = {{6, 8, 168, 30}, {6, 38, 168, 60}};
  for (UINT_PTR id = 0; id < 2; ++id) {
    const ToolState tool = ReadTool(tip, window, id);
    ASSERT_TRUE(tool.found) << "no tool " << id;
    EXPECT_TRUE(EqualRect(&tool.rect, &frames[id])) << "tool " << id;
  }
  EXPECT_EQ(ReadTool(tip, window, 0).text, Wide(source));
  EXPECT_EQ(ReadTool(tip, window, 1).text, L"");

  SendCommand(window, 11);
  HWND browser = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (browser = plivex.DialogWindow()) != nullptr; }));
  const HWND tree = FindTreeView(browser);
  ASSERT_NE(tree, nullptr);
  const std::string name = home.substr(3, home.size() - 4);
  EXPECT_TRUE(WaitUntil([&] { return SelectedTreeItemText(tree) == Wide(name); })) << name;
  ASSERT_TRUE(AnswerMessageBox(browser, IDOK));
  ASSERT_TRUE(Settle(window));
  EXPECT_EQ(ReadTool(tip, window, 1).text, Wide(home));
  EXPECT_EQ(ReadTool(tip, window, 0).text, Wide(source));

  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex.WaitForExit(code));
}

}  // namespace
