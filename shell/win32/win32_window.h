#pragma once
// The Win32 side of the window state: the handles and records that the portable AppState cannot
// hold. Written while the main window is built, then read on the main thread only.
#include <windows.h>

#include "job/app_state.h"

struct Win32Window {
  HWND mainWindow;
  HWND sourceLabel;
  HWND targetLabel;
  HWND syncBox;
  HWND minimizeBox;
  HWND autoExitBox;
  HWND sourceButton;
  HWND targetButton;
  HWND helpButton;
  HWND runButton;
  FLASHWINFO flashInfo;
  RECT sourcePanelRect;
  RECT targetPanelRect;
  // The tooltip that shows each panel's whole folder, one tool per panel.
  HWND panelTip;
};

extern Win32Window win32Window;

// The window's session record, defined beside WinMain; job/ is handed it wherever it needs it.
extern AppState appState;

// The executable's module; every window of the program is created with it.
extern HINSTANCE moduleInstance;

// The private message that carries a View request from the worker to the main thread; its
// lParam points at the request, which the sender keeps alive until SendMessageA returns.
constexpr UINT WM_VIEW_REQUEST = WM_APP + 1;
