// Loaded into a plivex.exe that a test started held (see ProgramCopyGate): while the file named
// by PLIVEX_TEST_COPY_GATE exists, every read of the program's copies waits at its start, after
// creating "<gate>.entered" to tell the test that a copy is caught. The program reads a file's
// data through its import table, so the gate takes the slots that hold ReadFile there.
#include <windows.h>

#include "common/import_slot_win32.h"

namespace {

ReadFileCall realReadFile = nullptr;
wchar_t gate[MAX_PATH] = L"";
wchar_t entered[MAX_PATH + 16] = L"";

// Bounded, so a test that forgets to open the gate cannot hold the program for ever.
void WaitAtGate() {
  if (GetFileAttributesW(gate) == INVALID_FILE_ATTRIBUTES) return;
  const HANDLE marker = CreateFileW(entered, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  for (int i = 0; i < 6000 && GetFileAttributesW(gate) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
}

BOOL WINAPI GatedReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                          LPOVERLAPPED overlapped) {
  if (gate[0]) WaitAtGate();
  return realReadFile(file, buffer, size, read, overlapped);
}

}  // namespace

// Fails the load when the program imports no ReadFile to take: the test learns at the start that
// its gate would hold nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  const DWORD length = GetEnvironmentVariableW(L"PLIVEX_TEST_COPY_GATE", gate, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) gate[0] = L'\0';
  lstrcpyW(entered, gate);
  lstrcatW(entered, L".entered");
  realReadFile = SystemReadFile();
  return ReplaceReadFileSlots(GetModuleHandleW(nullptr), &GatedReadFile) > 0;
}
