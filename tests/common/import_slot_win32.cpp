#include "common/import_slot_win32.h"

ReadFileCall SystemReadFile() {
  return reinterpret_cast<ReadFileCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "ReadFile")));
}

int ReplaceReadFileSlots(HMODULE module, ReadFileCall gated) {
  const auto real = reinterpret_cast<ULONG_PTR>(SystemReadFile());
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int replaced = 0;
  for (auto* imported = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       imported->Name != 0; ++imported) {
    for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->FirstThunk);
         slot->u1.Function != 0; ++slot) {
      if (slot->u1.Function != real) continue;
      DWORD was = 0;
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &was);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(gated);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &was);
      ++replaced;
    }
  }
  return replaced;
}
