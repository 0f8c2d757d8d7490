#include "shell/win32/timed_message.h"

#include <cstdlib>
#include <cstring>

DWORD UnattendedBoxMilliseconds() {
  // Main thread only, as every box is.
  static ULONGLONG deadline = 0;
  const ULONGLONG now = GetTickCount64();
  if (deadline == 0) {
    const char* seconds = std::getenv("PLIVEX_BOX_SECONDS");
    const long value = seconds != nullptr ? std::strtol(seconds, nullptr, 10) : 0;
    deadline = now + (value > 0 && value < 60 ? static_cast<ULONGLONG>(value) * 1000 : 60000);
  }
  return deadline > now + 1000 ? static_cast<DWORD>(deadline - now) : 1000;
}

// The box this thread shows: a dialog of the system's class, visible. A box is modal, so at the
// timer's turn it is the one the timer was set for.
static BOOL CALLBACK PressOk(HWND window, LPARAM) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
  return FALSE;
}

static void CALLBACK OnBoxTimer(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EnumThreadWindows(GetCurrentThreadId(), PressOk, 0);
}

int MessageBoxClosingAfter(HWND owner, const std::wstring& text, UINT type, DWORD milliseconds) {
  // A thread timer: the box's own message loop hands it to OnBoxTimer.
  const UINT_PTR timer = milliseconds != 0 ? SetTimer(nullptr, 0, milliseconds, OnBoxTimer) : 0;
  const int answer = MessageBoxW(owner, text.c_str(), L"Plivex", type);
  if (timer != 0) KillTimer(nullptr, timer);
  return answer;
}
