#pragma once
// The message box of a run nobody may be watching: it closes by itself, as if OK was pressed, so
// a scheduled run that is refused still ends.
#include <windows.h>

#include <string>

// How long the next box of an automatic run stays. The boxes of one run share one minute from the
// first one shown, so a run ends within it whatever number of reasons it was refused for; a box
// after that minute still shows for a second. PLIVEX_BOX_SECONDS, set by the tests alone, shortens
// the minute so that they need not wait for it.
DWORD UnattendedBoxMilliseconds();

// MessageBoxW with an OK button, closed by the program after `milliseconds` when that is not 0.
int MessageBoxClosingAfter(HWND owner, const std::wstring& text, UINT type, DWORD milliseconds);
