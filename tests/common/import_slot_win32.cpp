/*
 * Replaces entries in a loaded module's import address table by walking its PE headers. The DOS
 * header leads to the NT headers, whose import directory holds one descriptor per imported
 * library. Each descriptor has a table of names beside the table of slots the loader filled, and a
 * slot whose paired name matches gets the replacement, with its page made writable only for the
 * write. SystemReadFile reads the export from kernel32 itself, so it still reaches the system's
 * function after the slots are replaced.
 */
#include "common/import_slot_win32.h"

#include <cstring>

ReadFileCall SystemReadFile() {
  return reinterpret_cast<ReadFileCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "ReadFile")));
}

int ReplaceImportSlots(HMODULE module, const char* name, FARPROC replacement, FARPROC* previous) {
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int replaced = 0;
  // The descriptor array ends at an entry whose Name is 0.
  for (auto* imported = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       imported->Name != 0; ++imported) {
    // The names are in a second table beside the slots, which the loader filled with addresses.
    if (imported->OriginalFirstThunk == 0) continue;
    const auto* names =
        reinterpret_cast<const IMAGE_THUNK_DATA*>(base + imported->OriginalFirstThunk);
    for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->FirstThunk);
         names->u1.AddressOfData != 0; ++slot, ++names) {
      // A function imported by ordinal has no name to compare, so its slot is never replaced here.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* named =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(named->Name), name) != 0) continue;
      // When several slots match, *previous ends up holding the value of the last one replaced.
      if (previous) *previous = reinterpret_cast<FARPROC>(slot->u1.Function);
      DWORD protection = 0;
      // Import slots may lie in read-only pages; the old protection is kept so it can be put back
      // right after the write.
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
      slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
      ++replaced;
    }
  }
  return replaced;
}

int ReplaceReadFileSlots(HMODULE module, ReadFileCall gated) {
  // No previous value is asked for: the gated function reaches the system's ReadFile through
  // SystemReadFile instead.
  return ReplaceImportSlots(module, "ReadFile",
                            reinterpret_cast<FARPROC>(reinterpret_cast<void*>(gated)), nullptr);
}
