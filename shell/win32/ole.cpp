#include <windows.h>

#include <ole2.h>

#include "shell/win32/ole.h"

void EnsureOleInitialized() {
  static int initialized = 0;
  if (initialized) return;
  // Single-threaded apartment: the new-style folder browser refuses a multithreaded one.
  if (SUCCEEDED(OleInitialize(nullptr))) initialized = 1;
}
