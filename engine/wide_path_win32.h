#pragma once
// Paths travel through the program as UTF-8; the Windows calls take them as UTF-16, and in the
// "\\?\" form when absolute, so no name is lost to the code page and no depth to MAX_PATH.
#include <windows.h>

#include <string>

// The longest path, in UTF-16 units, that the platform's calls take.
const size_t kLongestPath = 32767;

// An error of our own, beside the system's codes: the entry opened is not the one listed at that
// place (a link swapped in, or a folder moved), so nothing was read or deleted through it.
const DWORD kErrorLeadsElsewhere = 0x20000001;

// Another: the entry is listed as a link, but the system opens what it leads to (wine, with a
// link of its host), so it cannot be removed as itself.
const DWORD kErrorLinkOpensTarget = 0x20000002;

// 1 when the folder's listing shows the entry at the path (its long form) as a link: a
// junction, a symbolic link or any reparse point.
int ListedAsLink(const std::wstring& path);

std::wstring WideText(const std::string& utf8);
std::string Utf8Text(const wchar_t* text, size_t length);
std::string Utf8Text(const std::wstring& text);

// The path as the file-system calls take it: "\\?\C:\..." or "\\?\UNC\server\share\..." when
// absolute; a relative path, or one with "/", "." or ".." in it, is made full first. Empty, with
// ERROR_FILENAME_EXCED_RANGE as the thread's error, when the result would be longer than the
// platform takes: such a path is never cut into another one.
std::wstring LongPath(const std::string& utf8);
std::wstring LongPathWide(const std::wstring& path);

// The path without its "\\?\" or "\\?\UNC\" part, as the user writes it.
std::wstring WithoutLongPrefix(const std::wstring& path);

// The normalised final path of the open entry, links resolved (GetFinalPathNameByHandleW).
// Empty when the platform can't tell.
std::wstring FinalPathOf(HANDLE handle);

// 1 when the two paths are the same text, letter case aside, as the platform compares names.
int SamePathText(const std::wstring& a, const std::wstring& b);

// 1 when a final path the platform reported names the entry at `expected`: the same names,
// letter case aside, where a reported name may lack the trailing dots and blanks of the expected
// one (wine reports "name." as "name"). Trailing separators are no part of either.
int IsFinalPathOf(const std::wstring& final, const std::wstring& expected);
