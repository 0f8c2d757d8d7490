#include <windows.h>

#include <commctrl.h>

#include "job/app_state.h"
#include "shell/command_line.h"
#include "shell/win32/main_window.h"
#include "shell/win32/preview.h"
#include "shell/win32/win32_view.h"
#include "shell/win32/win32_window.h"

HINSTANCE moduleInstance;
AppState appState;

static const char kClassName[] = "Plivex";
static WNDCLASSEXA mainClass;
static int guiInitialized = 0;

void InitializeGui() {
  if (guiInitialized) return;
  // Positions and sizes are used as given: device pixels, no dialog units, no scaling.
  moduleInstance = GetModuleHandleA(nullptr);
  mainClass = {};
  mainClass.cbSize = sizeof mainClass;
  mainClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  mainClass.hIcon = LoadIconA(moduleInstance, MAKEINTRESOURCEA(2));
  mainClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  mainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  INITCOMMONCONTROLSEX controls = {sizeof controls, 0x033F};
  InitCommonControlsEx(&controls);
  guiInitialized = 1;
}

void RegisterMainClass(const char* className, WNDPROC windowProc) {
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(moduleInstance, className, &existing)) return;
  mainClass.lpfnWndProc = windowProc;
  mainClass.hInstance = moduleInstance;
  mainClass.lpszClassName = className;
  RegisterClassExA(&mainClass);
}

int AppMain(HINSTANCE) {
  appState.view = &Win32View();
  InitializeGui();
  RegisterMainClass(kClassName, MainWindowProc);
  CreateMainWindow();
  MSG msg = {};
  // GetMessageA gives -1 on a broken call; leaving then is safer than spinning.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The main window by its handle: keys typed before it became active still reach its controls.
    const HWND window = win32Window.mainWindow;
    if (IsWindow(window) && IsDialogMessageA(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // A preview shows no window at all: its lines go to the record.
  if (IsPreviewCommand(GetCommandLineA())) return RunPreview();
  return AppMain(instance);
}
