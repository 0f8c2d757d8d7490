#include <windows.h>

#include <commctrl.h>

#include "engine/wide_path_win32.h"
#include "job/app_state.h"
#include "job/job_runner.h"
#include "job/window_settings.h"
#include "shell/command_line.h"
#include "shell/exe_path.h"
#include "shell/win32/main_window.h"
#include "shell/win32/panels.h"
#include "shell/win32/win32_window.h"

Win32Window win32Window;

static const DWORD kMainStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// A folder path is drawn as it is: an ampersand in it marks no access key.
static const DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
static const DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
static const DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_MULTILINE;

struct ControlRow {
  HWND Win32Window::*field;
  const char* className;
  const char* caption;
  int id;
  int x, y, width, height;
  DWORD style;
};

// Order of creation is the tab order. Check boxes start 0 wide and are sized to their captions.
static const ControlRow kControls[] = {
    {&Win32Window::sourceLabel, "static", "", 0, 10, 12, 154, 16, kLabelStyle},
    {&Win32Window::targetLabel, "static", "", 0, 10, 42, 154, 16, kLabelStyle},
    {&Win32Window::syncBox, "button", "Syn&chronize Target", CMD_SYNCHRONIZE, 7, 68, 0, 12,
     kBoxStyle},
    {&Win32Window::minimizeBox, "button", "Minimize On &Use", CMD_MINIMIZE_ON_USE, 7, 88, 0, 12,
     kBoxStyle},
    {&Win32Window::autoExitBox, "button", "&Auto Exit", CMD_AUTO_EXIT, 7, 108, 0, 12, kBoxStyle},
    {&Win32Window::sourceButton, "button", "&Source", CMD_SOURCE, 174, 7, 62, 24, kButtonStyle},
    {&Win32Window::targetButton, "button", "&Target", CMD_TARGET, 174, 37, 62, 24, kButtonStyle},
    {&Win32Window::helpButton, "button", "&Help", CMD_HELP, 174, 67, 62, 24, kButtonStyle},
    {&Win32Window::runButton, "button", "&Plivex", CMD_RUN, 174, 97, 62, 24, kButtonStyle},
};

// The caption as stored, ampersand included, measured in the control's own font.
static void SizeToCaption(HWND box, const ControlRow& row) {
  const HDC dc = GetDC(box);
  const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(box, WM_GETFONT, 0, 0));
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size = {};
  GetTextExtentPoint32A(dc, row.caption, lstrlenA(row.caption), &size);
  SelectObject(dc, previous);
  ReleaseDC(box, dc);
  MoveWindow(box, row.x, row.y, size.cx + 24, size.cy, TRUE);
}

static void CreateControls(HFONT font) {
  for (const ControlRow& row : kControls) {
    // Unicode controls: a label shows a folder of any name as it is.
    const HWND control = CreateWindowExW(
        0, WideText(row.className).c_str(), WideText(row.caption).c_str(), row.style, row.x, row.y,
        row.width, row.height, win32Window.mainWindow,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), moduleInstance, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if ((row.style & BS_TYPEMASK) == BS_AUTOCHECKBOX && row.width == 0) SizeToCaption(control, row);
    if (row.style == kLabelStyle) KeepLabelOutOfKeyboard(control);
    win32Window.*row.field = control;
  }
}

void CenterOnWorkArea(HWND window) {
  RECT work = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT rect = {};
  GetWindowRect(window, &rect);
  const int x = work.left + ((work.right - work.left) - (rect.right - rect.left)) / 2;
  const int y = work.top + ((work.bottom - work.top) - (rect.bottom - rect.top)) / 2;
  SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

static void DecideStartUp() {
  if (appState.automaticRun) {
    // The window stays hidden until the job switches it to working.
    StartJob(appState);
    return;
  }
  RedrawWindow(win32Window.mainWindow, nullptr, nullptr, 0);
  ShowWindow(win32Window.mainWindow, SW_SHOW);
}

void CreateMainWindow() {
  InitCommonControls();
  appState.settingsPath = SettingsPathForExe();
  appState.record.SetPath(RunLogPath());
  // Known before the single-instance test, whose message must not wait for nobody either.
  const std::string argument = ToLowerAscii(GetCommandArgument(GetCommandLineA(), 1));
  if (argument == "x") appState.automaticRun = 1;
  // An automatic run asks nobody: deletes that would take most of the target wait for this.
  appState.confirmDeletes = AutomaticRunOption(GetCommandLineA(), {"--confirm-deletes"});
  // WM_CREATE runs the single-instance test inside this call; a second instance ends there.
  const HWND window = CreateWindowExA(0, "Plivex", "Plivex", kMainStyle, 0, 0, 248, 162, nullptr,
                                      nullptr, moduleInstance, nullptr);
  const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  win32Window.mainWindow = window;
  CreateControls(font);
  win32Window.flashInfo = {sizeof(FLASHWINFO), window, FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
  SetRect(&win32Window.sourcePanelRect, 6, 8, 168, 30);
  SetRect(&win32Window.targetPanelRect, 6, 38, 168, 60);
  CreatePanelTips();
  LoadSettings(appState);
  CenterOnWorkArea(window);
  DecideStartUp();
}
