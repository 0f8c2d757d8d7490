#include <windows.h>

#include <mutex>

#include "common/copy_gate.h"
#include "common/import_slot_win32.h"

namespace {

ReadFileCall realReadFile = nullptr;

BOOL WINAPI GatedReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                          LPOVERLAPPED overlapped) {
  PassCopyGate();
  return realReadFile(file, buffer, size, read, overlapped);
}

}  // namespace

// The engine is linked into the test program and reads a file's data to copy it through the
// program's import table: the gate takes the slots that hold ReadFile there.
void HookCopies() {
  static std::once_flag once;
  std::call_once(once, [] {
    realReadFile = SystemReadFile();
    ReplaceReadFileSlots(GetModuleHandleW(nullptr), &GatedReadFile);
  });
}
