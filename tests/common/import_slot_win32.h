#pragma once
// Puts a ReadFile or WriteFile of a test's own in the way of a program module's calls: the module
// calls the system's functions through its import table, so its slots there are what the copy
// gates and the failing disks of the tests take, without a hook in the program's code.
#include <windows.h>

using ReadFileCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using WriteFileCall = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

// The system's own ReadFile, which the gated one calls once let through.
ReadFileCall SystemReadFile();

// Puts `replacement` in every slot of the module's import table for the function of that name;
// returns the number of slots replaced (0: the module does not import it, or not yet). *previous,
// when given, gets what the slots held: the system's function, or a replacement put there before,
// for the new one to call through and to put back.
int ReplaceImportSlots(HMODULE module, const char* name, FARPROC replacement, FARPROC* previous);

// The same for ReadFile, replaced by `gated`.
int ReplaceReadFileSlots(HMODULE module, ReadFileCall gated);
