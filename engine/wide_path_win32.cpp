/*
 * Converts the program's UTF-8 paths to the UTF-16 long form the Windows calls take, and back, and
 * checks that an opened handle's final path names the entry expected. LongPathWide keeps a path
 * that is already plain and absolute exactly as written. It has GetFullPathNameW resolve any other
 * path before prefixing "\\?\" or "\\?\UNC\". FinalPathOf asks the platform for a handle's
 * normalised path and falls back to the object name on ERROR_MORE_DATA. IsFinalPathOf then
 * compares that path with the expected long path, one name at a time.
 */
#include "engine/wide_path_win32.h"

#include <winternl.h>

#include <vector>

int ListedAsLink(const std::wstring& path) {
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW(path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? 1 : 0;
}

std::wstring WideText(const std::string& utf8) {
  // An empty input returns at once, since the conversion call takes a zero length as an error.
  if (utf8.empty()) return std::wstring();
  // The first call, given no buffer, returns the number of UTF-16 units needed; the second fills a
  // string of exactly that size, with no terminator counted.
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8Text(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

std::string Utf8Text(const std::wstring& text) {
  return Utf8Text(text.data(), text.size());
}

static int StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

// Only "X:\" with an ASCII letter counts, so "C:" alone or "C:name", which are relative to a
// drive's current folder, go to FullPathOf.
static int IsDriveAbsolute(const std::wstring& path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// 1 when the path can be prefixed as it is: absolute, "\" alone between names, no "." or "..".
// Names that the platform would trim (a trailing dot or blank) are kept exactly so.
static int IsPlainAbsolute(const std::wstring& path) {
  // A forward slash sends the path to FullPathOf, which turns it into "\"; a "\\?\" path is passed
  // on without that conversion.
  if (path.find(L'/') != std::wstring::npos) return 0;
  size_t start = 0;
  if (IsDriveAbsolute(path)) {
    start = 3;
  } else if (StartsWith(path, L"\\\\") && !StartsWith(path, L"\\\\.\\")) {
    start = 2;
  } else {
    return 0;
  }
  while (start < path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring name = path.substr(start, end - start);
    if (name == L"." || name == L"..") return 0;
    // An empty name means two separators in a row: in "C:\a\\b", after "a" the next search starts
    // at 5 and finds "\" at 5.
    if (name.empty() && end != path.size()) return 0;  // a doubled separator
    start = end + 1;
  }
  return 1;
}

static std::wstring FullPathOf(const std::wstring& path) {
  // GetFullPathNameW returns the length without the terminator when the buffer was big enough, and
  // the size needed with it when not. So a length below the buffer's size is the result, and any
  // other grows the buffer and asks again. A return of 0 is a failure and gives an empty path.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

std::wstring LongPathWide(const std::wstring& given) {
  if (given.empty() || StartsWith(given, L"\\\\?\\") || StartsWith(given, L"\\\\.\\")) {
    return given;
  }
  // For example, "C:\a\b." is kept as written, while "C:\a\..\b" or "a\b" is resolved against the
  // current folder.
  const std::wstring path = IsPlainAbsolute(given) ? given : FullPathOf(given);
  std::wstring result;
  if (IsDriveAbsolute(path)) {
    result = L"\\\\?\\" + path;
  } else if (StartsWith(path, L"\\\\") && !StartsWith(path, L"\\\\.\\") &&
             !StartsWith(path, L"\\\\?\\")) {
    result = L"\\\\?\\UNC\\" + path.substr(2);
  } else {
    result = path.empty() ? given : path;
  }
  // The check applies to the prefixed result, so the 4 or 8 units of the prefix count against
  // kLongestPath; paths returned unchanged above skip it.
  if (result.size() > kLongestPath) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::wstring();
  }
  return result;
}

std::wstring LongPath(const std::string& utf8) {
  return LongPathWide(WideText(utf8));
}

std::wstring WithoutLongPrefix(const std::wstring& path) {
  // The UNC form is tested first because it also begins with "\\?\"; for example, "\\?\UNC\srv\s"
  // gives "\\srv\s".
  if (StartsWith(path, L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
  if (StartsWith(path, L"\\\\?\\")) return path.substr(4);
  return path;
}

// The object's own name, where it is a drive path ("\??\C:\..."), in the "\\?\" form.
using QueryObject = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);

static std::wstring ObjectPathOf(HANDLE handle) {
  static const auto NtQueryObject = reinterpret_cast<QueryObject>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
  if (NtQueryObject == nullptr) return std::wstring();
  // The buffer holds 65664 bytes, room for a name of 32767 UTF-16 units beside its UNICODE_STRING
  // header; LONGLONG elements keep that header aligned.
  std::vector<LONGLONG> buffer(8 * 1024 + 16);
  ULONG length = 0;
  if (NtQueryObject(handle, static_cast<OBJECT_INFORMATION_CLASS>(1), buffer.data(),
                    static_cast<ULONG>(buffer.size() * sizeof(LONGLONG)), &length) != 0) {
    return std::wstring();
  }
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
  const std::wstring path(name->Buffer, name->Length / sizeof(wchar_t));
  return StartsWith(path, L"\\??\\") ? L"\\\\?\\" + path.substr(4) : std::wstring();
}

std::wstring FinalPathOf(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(
        handle, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
    // Wine answers ERROR_MORE_DATA for any final path beyond MAX_PATH, whatever the room; its
    // object name holds the same path.
    if (length == 0) return GetLastError() == ERROR_MORE_DATA ? ObjectPathOf(handle) : L"";
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

int SamePathText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

static std::wstring WithoutTrailingSeparators(const std::wstring& path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == L'\\') --end;
  return path.substr(0, end);
}

static int SameName(const std::wstring& reported, const std::wstring& expected) {
  if (SamePathText(reported, expected)) return 1;
  // The trimmed form is tried only when the expected name ends in dots or blanks: "name. " trims
  // to "name", while a plain "name" leaves end at the size and fails.
  size_t end = expected.size();
  while (end > 0 && (expected[end - 1] == L'.' || expected[end - 1] == L' ')) --end;
  return end < expected.size() && SamePathText(reported, expected.substr(0, end));
}

int IsFinalPathOf(const std::wstring& final, const std::wstring& expected) {
  const std::wstring a = WithoutTrailingSeparators(final);
  const std::wstring b = WithoutTrailingSeparators(expected);
  if (a.empty() || b.empty()) return 0;
  size_t startA = 0, startB = 0;
  for (;;) {
    size_t endA = a.find(L'\\', startA);
    size_t endB = b.find(L'\\', startB);
    if (endA == std::wstring::npos) endA = a.size();
    if (endB == std::wstring::npos) endB = b.size();
    if (!SameName(a.substr(startA, endA - startA), b.substr(startB, endB - startB))) return 0;
    // Two paths are equal only when both run out of names at the same step: "\\?\C:\a" against
    // "\\?\C:\a\b" reaches the last name of the first while the second has more, and fails.
    if (endA == a.size() || endB == b.size()) return endA == a.size() && endB == b.size();
    startA = endA + 1;
    startB = endB + 1;
  }
}
