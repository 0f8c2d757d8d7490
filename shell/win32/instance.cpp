#include <windows.h>

#include "engine/wide_path_win32.h"
#include "job/app_state.h"
#include "job/messages.h"
#include "shell/exe_path.h"
#include "shell/win32/instance.h"
#include "shell/win32/timed_message.h"
#include "shell/win32/win32_window.h"

int InstanceNameTaken() {
  const std::string name = GetExeFileName();
  // Creating and then asking whether the name existed leaves no gap in which two instances
  // started together could both pass. The handle stays open for the process's life.
  CreateMutexW(nullptr, TRUE, WideText(name).c_str());
  return GetLastError() == ERROR_ALREADY_EXISTS;
}

int IsAlreadyRunning() {
  if (!InstanceNameTaken()) return 0;
  const DWORD wait = appState.automaticRun == 1 ? UnattendedBoxMilliseconds() : 0;
  MessageBoxClosingAfter(nullptr, WideText(kAlreadyRunningMessage), MB_ICONINFORMATION, wait);
  appState.record.Refused("", "", {{kAlreadyRunningMessage, ""}});
  return 1;
}
