#pragma once
// Deleting an entry and everything inside it on Windows, never through a link.
#include <windows.h>

#include <string>

// Deletes the entry at `path` (its long form, no trailing separator) and, for a folder, what it
// holds. A link (junction, symbolic link, any reparse point) is removed as the link alone and
// never entered. Each entry is opened, checked to be where it was listed (its final path is
// `expected` followed by the names below it; no check when `expected` is empty) and deleted
// through that handle, its read-only, hidden and system attributes cleared first on it alone.
// An entry that leads elsewhere is left as it is. A missing entry deletes nothing and is no
// failure. 0, or -1 when anything of it stays, with the first failure's error in `error`.
int DeleteTree(const std::wstring& path, const std::wstring& expected, DWORD& error);

// Clears the read-only, hidden and system attributes of the open entry, keeping the rest, through
// a second handle to it that may write attributes (the first needs no such right): 0, or the error.
DWORD ClearGuardAttributes(HANDLE entry, DWORD attributes);

// 1 when the final path of the open entry is `expected` (a folder's may end in a separator).
int LeadsTo(HANDLE entry, const std::wstring& expected);
