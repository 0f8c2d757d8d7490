#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "engine/paths.h"
#include "engine/wide_path_win32.h"
#include "job/app_state.h"
#include "job/messages.h"
#include "shell/win32/panels.h"
#include "shell/win32/win32_window.h"

// The last background brush handed to a label; each request replaces it, so one exists at most.
static HBRUSH labelBrush = nullptr;

struct Panel {
  RECT Win32Window::*rect;
  HWND Win32Window::*label;
  std::string AppState::*folder;
};

static const Panel kPanels[] = {
    {&Win32Window::sourcePanelRect, &Win32Window::sourceLabel, &AppState::sourceFolder},
    {&Win32Window::targetPanelRect, &Win32Window::targetLabel, &AppState::targetFolder},
};

void DrawFrame(HDC dc, const RECT& rect, COLORREF color) {
  const HPEN pen = CreatePen(PS_SOLID, 1, color);
  const HGDIOBJ previousPen = SelectObject(dc, pen);
  const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, previousPen);
  DeleteObject(pen);
  SelectObject(dc, previousBrush);
}

void PaintFolderPanels() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(win32Window.mainWindow, &paint);
  for (const Panel& panel : kPanels)
    DrawFrame(dc, win32Window.*panel.rect, GetSysColor(COLOR_BTNSHADOW));
  EndPaint(win32Window.mainWindow, &paint);
}

// A tool of the panel tip: the main window's area of panel `index`. The size of the second
// layout, which every version of the common controls takes.
static TTTOOLINFOW PanelTool(int index) {
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = win32Window.mainWindow;
  tool.uId = static_cast<UINT_PTR>(index);
  return tool;
}

void CreatePanelTips() {
  // No prefix: an ampersand in a folder is shown as it is.
  const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   win32Window.mainWindow, nullptr, moduleInstance, nullptr);
  for (int i = 0; i < 2; ++i) {
    TTTOOLINFOW tool = PanelTool(i);
    // The label lets the mouse through, so the main window sees it over the whole frame.
    tool.uFlags = TTF_SUBCLASS;
    tool.rect = win32Window.*kPanels[i].rect;
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  win32Window.panelTip = tip;
}

void SetPanelTip(HWND label, const std::wstring& text) {
  for (int i = 0; i < 2; ++i) {
    if (win32Window.*kPanels[i].label != label) continue;
    TTTOOLINFOW tool = PanelTool(i);
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(win32Window.panelTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

HBRUSH GetLabelColors(COLORREF textColor, HDC dc, HWND control) {
  SetTextColor(dc, textColor);
  // The class background is a system colour index plus one (COLOR_BTNFACE + 1).
  const ULONG_PTR classBackground = GetClassLongPtrA(GetParent(control), GCL_HBRBACKGROUND);
  const COLORREF background = GetSysColor(static_cast<int>(classBackground) - 1);
  if (labelBrush) DeleteObject(labelBrush);
  labelBrush = CreateSolidBrush(background);
  SetBkColor(dc, background);
  return labelBrush;
}

static WNDPROC staticProcedure = nullptr;

static LRESULT CALLBACK FolderLabelProcedure(HWND label, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_GETDLGCODE) return 0;
  return CallWindowProcW(staticProcedure, label, message, wParam, lParam);
}

void KeepLabelOutOfKeyboard(HWND label) {
  // The wide call keeps the label a Unicode window, so its text is never narrowed.
  const LONG_PTR previous =
      SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FolderLabelProcedure));
  staticProcedure = reinterpret_cast<WNDPROC>(previous);
}

int CursorInWindow(HWND window) {
  POINT cursor = {};
  GetCursorPos(&cursor);
  RECT rect = {};
  GetWindowRect(window, &rect);
  return PtInRect(&rect, cursor) ? 1 : 0;
}

// Both conditions are looked at every time: the label covers most of the panel but, having no
// notify style, lets the mouse through to the main window.
static int PanelHit(const Panel& panel, int x, int y) {
  const int overLabel = CursorInWindow(win32Window.*panel.label);
  const POINT point = {x, y};
  const int insideFrame = PtInRect(&(win32Window.*panel.rect), point) ? 1 : 0;
  return overLabel || insideFrame;
}

int TrackPanelHover() {
  POINT cursor = {};
  GetCursorPos(&cursor);
  ScreenToClient(win32Window.mainWindow, &cursor);
  int hit = 0;
  for (const Panel& panel : kPanels) {
    if (PanelHit(panel, cursor.x, cursor.y)) hit = 1;
  }
  if (hit) SetCursor(LoadCursorA(nullptr, IDC_HAND));
  return hit;
}

void ClickFolderPanel(int x, int y) {
  for (int i = 0; i < 2; ++i) {
    if (PanelHit(kPanels[i], x, y)) OpenFolderInExplorer(i);
  }
}

void OpenFolderInExplorer(int panel) {
  const std::string folder = appState.*kPanels[panel].folder;
  if (!PathExists(folder)) {
    MessageBoxA(win32Window.mainWindow, kFolderMissingMessage, "Plivex", MB_ICONINFORMATION);
    return;
  }
  ShowWindow(win32Window.mainWindow, SW_MINIMIZE);
  RunCommand(WindowsFolderFile("explorer.exe"), "explorer " + folder, SW_SHOWNORMAL);
}

std::string WindowsFolderFile(const std::string& name) {
  wchar_t folder[MAX_PATH] = L"";
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return Utf8Text(folder, length) + "\\" + name;
}

void RunCommand(const std::string& program, const std::string& commandLine, int showMode) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showMode);
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets a copy of its own.
  const std::wstring wideLine = WideText(commandLine);
  std::vector<wchar_t> line(wideLine.begin(), wideLine.end());
  line.push_back(L'\0');
  // No program path means nothing is started: a search would try the program's own folder and
  // the current folder first.
  if (!program.empty() &&
      CreateProcessW(WideText(program).c_str(), line.data(), nullptr, nullptr, FALSE,
                     NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    WaitForInputIdle(process.hProcess, 1500);
  }
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
}
