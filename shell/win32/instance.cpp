#include <windows.h>

#include "engine/wide_path_win32.h"
#include "job/messages.h"
#include "shell/exe_path.h"
#include "shell/win32/instance.h"

int IsAlreadyRunning() {
  const std::string name = GetExeFileName();
  // Creating and then asking whether the name existed leaves no gap in which two instances
  // started together could both pass. The handle stays open for the process's life.
  CreateMutexW(nullptr, TRUE, WideText(name).c_str());
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS) return 0;
  MessageBoxA(nullptr, kAlreadyRunningMessage, "Plivex", MB_ICONINFORMATION);
  return 1;
}
