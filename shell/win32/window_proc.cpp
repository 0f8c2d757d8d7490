#include <windows.h>

#include "job/app_state.h"
#include "job/exit_status.h"
#include "job/job_runner.h"
#include "shell/exe_path.h"
#include "shell/win32/folder_chooser.h"
#include "shell/win32/help_page.h"
#include "shell/win32/instance.h"
#include "shell/win32/main_window.h"
#include "shell/win32/panels.h"
#include "shell/win32/win32_view.h"
#include "shell/win32/win32_window.h"

static void HandleCommand(int id) {
  switch (id) {
    // The buttons are disabled only once the worker has switched the window to working; keys
    // typed ahead of that (Alt+P, then Alt+S) must not change a folder the worker reads.
    case CMD_SOURCE:
      if (!FoldersLocked(appState)) ChooseFolder(0);
      break;
    case CMD_TARGET:
      if (!FoldersLocked(appState)) ChooseFolder(1);
      break;
    case CMD_RUN:
      StartJob(appState);
      break;
    case CMD_HELP:
      ShowHelpPage("res://" + GetExeFolder() + GetExeFileName() + "/23/3", 618, 462);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      if (IsAlreadyRunning()) ExitProcess(kExitNotRun);
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_PAINT:
      PaintFolderPanels();
      break;
    case WM_CLOSE:
      // A kept job leaves the window as it is; after a shut-down the default handling finds the
      // window gone.
      if (!RequestClose(appState)) return 0;
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The session ends with the window open (log-off, shut-down): saved as a close saves, a
      // running job stopped as a close stops it, before the system ends the process.
      if (wParam) ShutDown(appState);
      return 0;
    case WM_COMMAND:
      HandleCommand(LOWORD(wParam));
      break;
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(GetLabelColors(
          appState.labelTextColor, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_SETCURSOR:
      // Asked before every mouse move: setting the hand on the move itself loses to the class
      // cursor, which the default handling sets again here.
      if (LOWORD(lParam) == HTCLIENT && !FoldersLocked(appState) && TrackPanelHover()) return TRUE;
      break;
    case WM_LBUTTONUP:
      if (!FoldersLocked(appState)) ClickFolderPanel(LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_VIEW_REQUEST:
      return HandleViewRequest(lParam);
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
