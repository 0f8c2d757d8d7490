#pragma once
// Puts a ReadFile of a test's own in the way of a program module's reads: the module calls the
// system's ReadFile through its import table, so its slots there are what the copy gates take,
// without a hook in the program's code.
#include <windows.h>

using ReadFileCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);

// The system's own ReadFile, which the gated one calls once let through.
ReadFileCall SystemReadFile();
// Replaces every slot of the module's import table that holds the system's ReadFile with
// `gated`; returns the number of slots replaced (0: the module does not import it, or not yet).
int ReplaceReadFileSlots(HMODULE module, ReadFileCall gated);
