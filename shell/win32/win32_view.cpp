#include <windows.h>

#include <functional>

#include "engine/wide_path_win32.h"
#include "job/app_state.h"
#include "job/failure_text.h"
#include "shell/win32/panels.h"
#include "shell/win32/timed_message.h"
#include "shell/win32/win32_view.h"
#include "shell/win32/win32_window.h"

static HWND Handle(Control control) {
  static HWND Win32Window::*const kFields[] = {
      &Win32Window::sourceLabel,  &Win32Window::targetLabel, &Win32Window::syncBox,
      &Win32Window::minimizeBox,  &Win32Window::autoExitBox, &Win32Window::sourceButton,
      &Win32Window::targetButton, &Win32Window::helpButton,  &Win32Window::runButton,
  };
  return win32Window.*kFields[control];
}

// The window's thread: the one that runs AppMain and creates the window.
static DWORD mainThreadId = GetCurrentThreadId();

// Runs the request on the main thread and returns once it is done. From the worker it goes as a
// sent message, which the main thread handles in its message loop, in a modal loop, or in
// PumpRequests while it waits for the worker. A destroyed window runs nothing.
static void OnMainThread(const std::function<void()>& request) {
  if (GetCurrentThreadId() == mainThreadId) {
    request();
    return;
  }
  SendMessageA(win32Window.mainWindow, WM_VIEW_REQUEST, 0, reinterpret_cast<LPARAM>(&request));
}

LRESULT HandleViewRequest(LPARAM request) {
  (*reinterpret_cast<const std::function<void()>*>(request))();
  return 0;
}

namespace {

class WindowView : public View {
 public:
  int GetCheck(Control box) override {
    int state = 0;
    OnMainThread([&] { state = SendMessageA(Handle(box), BM_GETCHECK, 0, 0) == BST_CHECKED; });
    return state;
  }

  void SetCheck(Control box, int state) override {
    const WPARAM check = state ? BST_CHECKED : BST_UNCHECKED;
    OnMainThread([&] { SendMessageA(Handle(box), BM_SETCHECK, check, 0); });
  }

  std::string GetText(Control label) override {
    std::string text;
    OnMainThread([&] {
      const HWND window = Handle(label);
      std::wstring wide(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
      const int copied = GetWindowTextW(window, wide.data(), static_cast<int>(wide.size()));
      text = Utf8Text(wide.data(), static_cast<size_t>(copied > 0 ? copied : 0));
    });
    return text;
  }

  void SetText(Control label, const std::string& text) override {
    OnMainThread([&] {
      const std::wstring wide = WideText(text);
      SetWindowTextW(Handle(label), wide.c_str());
      SetPanelTip(Handle(label), wide);
    });
  }

  void Enable(Control control, int enabled) override {
    OnMainThread([&] { EnableWindow(Handle(control), enabled ? TRUE : FALSE); });
  }

  void SetTitle(const std::string& title) override {
    OnMainThread([&] { SetWindowTextA(win32Window.mainWindow, title.c_str()); });
  }

  void Show(ShowMode mode) override {
    const int command = mode == SHOW_MINIMIZED ? SW_MINIMIZE
                        : mode == SHOW_HIDDEN  ? SW_HIDE
                                               : SW_SHOW;
    OnMainThread([&] { ShowWindow(win32Window.mainWindow, command); });
  }

  void Flash() override {
    OnMainThread([&] { FlashWindowEx(&win32Window.flashInfo); });
  }

  void Repaint() override {
    OnMainThread([&] { InvalidateRect(win32Window.mainWindow, nullptr, TRUE); });
  }

  uint32_t GrayTextColor() override { return GetSysColor(COLOR_GRAYTEXT); }

  // A refusal in an automatic run may have nobody to press OK: its box closes by itself.
  void ShowMessage(const std::string& text) override {
    Show(text, appState.automaticRun == 1 ? UnattendedBoxMilliseconds() : 0);
  }

  // An automatic run's box names the folder too: the user who comes back to it later has no
  // window that shows which one.
  void ShowMessageAbout(const std::string& text, const std::string& subject) override {
    ShowMessage(appState.automaticRun == 1 ? text + "\r\n\r\n" + subject : text);
  }

  // After a job the window is back and stays, so its message waits for the user.
  void ShowFailures(const FailureReport& report) override {
    Show(FailureMessage(report, appState.sourceFolder, appState.targetFolder,
                        appState.record.Written()),
         0);
  }

  int AskYesNo(const std::string& text) override {
    int yes = 0;
    OnMainThread([&] {
      yes = MessageBoxW(win32Window.mainWindow, WideText(text).c_str(), L"Plivex",
                        MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
    });
    return yes;
  }

  void PumpRequests() override {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }

  void Destroy() override {
    OnMainThread([&] { DestroyWindow(win32Window.mainWindow); });
  }

  void EndProcess(int status) override { ExitProcess(static_cast<UINT>(status)); }

 private:
  static void Show(const std::string& text, DWORD wait) {
    OnMainThread([&] {
      MessageBoxClosingAfter(win32Window.mainWindow, WideText(text), MB_ICONINFORMATION, wait);
    });
  }
};

}  // namespace

View& Win32View() {
  static WindowView view;
  return view;
}
