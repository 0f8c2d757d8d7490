#include <windows.h>

#include <mutex>

#include "common/copy_gate.h"

namespace {

using ReadFileCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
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
    realReadFile = reinterpret_cast<ReadFileCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "ReadFile")));
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module) {
      for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
           slot->u1.Function != 0; ++slot) {
        if (slot->u1.Function != reinterpret_cast<ULONG_PTR>(realReadFile)) continue;
        DWORD was = 0;
        VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &was);
        slot->u1.Function = reinterpret_cast<ULONG_PTR>(&GatedReadFile);
        VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &was);
      }
    }
  });
}
