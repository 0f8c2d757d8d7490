#include <windows.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/paths.h"
#include "engine/wide_path_win32.h"
#include "settings/ini_text.h"
#include "settings/profile.h"

// The file stays what every copy of the program reads: in the ANSI code page, byte for byte as
// before, as long as the code page holds every value. A folder it cannot hold makes it the
// profile calls' Unicode file (UTF-16 with its byte-order mark), which they read and write whole
// and older copies still read, that folder aside.

// A file saved as UTF-8 without a byte-order mark (what editors save by default) is read and
// written as UTF-8 by the program itself: the profile calls would take its bytes for the code
// page's and turn every accented folder into another.

// Far beyond the longest path the platform takes; a longer value names no folder anyway.
static const size_t kLongestValue = 65536;

// The path as the profile calls take it: they prefix nothing themselves.
static std::wstring ProfilePath(const std::string& path) {
  const std::wstring wide = WideText(path);
  return wide.size() < MAX_PATH ? wide : LongPathWide(wide);
}

static std::string FileBytes(const std::wstring& file) {
  std::ifstream in(file.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 1 when the bytes are UTF-8 without a byte-order mark and not plain ASCII (which reads the
// same either way).
static int IsUtf8WithoutMark(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return 0;
  bool ascii = true;
  for (const char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return 0;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

// Replaces the file with the text through a temporary beside it, so a failure leaves the old one.
static int ReplaceWithText(const std::wstring& file, const std::string& text) {
  const std::wstring temporary = file + L".tmp";
  {
    std::ofstream out(temporary.c_str(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out.good()) {
      out.close();
      DeleteFileW(temporary.c_str());
      return 0;
    }
  }
  if (MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
  DeleteFileW(temporary.c_str());
  return 0;
}

std::string ReadProfileValue(const std::string& path, const std::string& section,
                             const std::string& key) {
  const std::wstring file = ProfilePath(path);
  const std::string bytes = FileBytes(file);
  if (IsUtf8WithoutMark(bytes)) {
    std::string value;
    return FindIniValue(bytes, section, key, value) ? value : std::string();
  }
  const std::wstring wideSection = WideText(section);
  const std::wstring wideKey = WideText(key);
  // Read whole: a folder cut to the buffer would be another, shorter path. A value that filled
  // the buffer (the count is its size less one) may go on, so it is read again in a larger one.
  std::vector<wchar_t> buffer(260);
  for (;;) {
    const DWORD copied =
        GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), L"", buffer.data(),
                                 static_cast<DWORD>(buffer.size()), file.c_str());
    if (copied + 1 < buffer.size() || buffer.size() >= kLongestValue) {
      return Utf8Text(buffer.data(), copied);
    }
    buffer.resize(buffer.size() * 4);
  }
}

// The text in the ANSI code page, when that holds every character of it.
static int AnsiForm(const std::string& text, std::string& ansi) {
  const std::wstring wide = WideText(text);
  ansi.clear();
  if (wide.empty()) return 1;
  BOOL lost = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                       static_cast<int>(wide.size()), nullptr, 0, nullptr, &lost);
  if (size <= 0 || lost) return 0;
  ansi.resize(static_cast<size_t>(size));
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                      ansi.data(), size, nullptr, &lost);
  return lost ? 0 : 1;
}

static const char kUnicodeMark[] = "\xFF\xFE";

static int IsUnicodeFile(const std::wstring& file) {
  return FileBytes(file).rfind(kUnicodeMark, 0) == 0;
}

// Makes the file the profile calls' Unicode file, keeping what it holds. 1 on success.
static int MakeUnicodeFile(const std::wstring& file) {
  const std::string ansi = FileBytes(file);
  std::wstring text;
  if (!ansi.empty()) {
    const int length =
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    text.resize(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), text.data(), length);
  }
  std::ofstream out(file.c_str(), std::ios::binary | std::ios::trunc);
  out.write(kUnicodeMark, 2);
  out.write(reinterpret_cast<const char*>(text.data()),
            static_cast<std::streamsize>(text.size() * sizeof(wchar_t)));
  return out.good() ? 1 : 0;
}

int WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
  const std::wstring file = ProfilePath(path);
  const std::string bytes = FileBytes(file);
  if (IsUtf8WithoutMark(bytes))
    return ReplaceWithText(file, SetIniValue(bytes, section, key, value));
  std::string ansi;
  // A value the code page holds is written by the wide call to an ANSI file as the narrow call
  // wrote it: the same bytes.
  if (!AnsiForm(value, ansi) && !IsUnicodeFile(file) && !MakeUnicodeFile(file)) return 0;
  return WritePrivateProfileStringW(WideText(section).c_str(), WideText(key).c_str(),
                                    WideText(value).c_str(), file.c_str())
             ? 1
             : 0;
}

// A Unicode file whose every character the code page holds again (the folder that needed it is
// gone) goes back to the code page, so older copies read all of it again.
static void MakeAnsiFileWhenItFits(const std::wstring& file) {
  const std::string bytes = FileBytes(file);
  if (bytes.rfind(kUnicodeMark, 0) != 0) return;
  const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2),
                          (bytes.size() - 2) / sizeof(wchar_t));
  std::string ansi;
  if (!AnsiForm(Utf8Text(text), ansi)) return;
  std::ofstream out(file.c_str(), std::ios::binary | std::ios::trunc);
  out.write(ansi.data(), static_cast<std::streamsize>(ansi.size()));
}

int WriteProfileValues(const std::string& path, const std::string& section,
                       const ProfileEntries& entries) {
  // The profile calls change only their key: every other line of the file stays.
  int written = 1;
  for (const auto& [key, value] : entries) {
    if (!WriteProfileValue(path, section, key, value)) written = 0;
  }
  MakeAnsiFileWhenItFits(ProfilePath(path));
  return written;
}
