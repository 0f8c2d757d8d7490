// Folders and files of any name, as Windows itself holds them: the program shows such a folder in
// its label, backs up every name under it, rewrites nothing on the next run, prunes them with
// Synchronize Target, and saves the folder so that it reads back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plivex_driver.h"

namespace {

std::wstring Wide(const std::string& ansi) {
  return std::wstring(ansi.begin(), ansi.end());  // the sandbox's paths are plain ASCII
}

std::wstring Long(const std::wstring& path) {
  return L"\\\\?\\" + path;
}

void WriteWide(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  FILETIME time = {0x12345600u, 0x01D00000u};  // a fixed time in 2014
  SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
}

std::string ReadWide(const std::wstring& path) {
  const HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[256];
  DWORD read = 0;
  ReadFile(file, buffer, sizeof buffer, &read, nullptr);
  CloseHandle(file);
  return std::string(buffer, read);
}

int ExistsWide(const std::wstring& path) {
  return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveWide(const std::wstring& path) {
  SetFileAttributesW(Long(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileW(Long(path).c_str())) return;
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW(Long(path + L"\\*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") RemoveWide(path + L"\\" + name);
    } while (FindNextFileW(search, &data));
    FindClose(search);
  }
  RemoveDirectoryW(Long(path).c_str());
}

std::wstring WideWindowText(HWND window) {
  wchar_t text[4096] = L"";
  GetWindowTextW(window, text, 4096);
  return text;
}

// The settings file as the program writes a folder the code page cannot hold: UTF-16 with its
// byte-order mark.
void WriteUnicodeSettings(const std::string& path, const std::wstring& text) {
  std::string bytes = "\xff\xfe";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  WriteTextFile(path, bytes);
}

const wchar_t* const kNames[] = {
    L"\u65e5\u672c\u8a9e",                    // CJK
    L"\u041e\u0440\u0434\u0435\u0440",        // Cyrillic
    L"\u0395\u03bb\u03bb\u03ac\u03b4\u03b1",  // Greek
    L"\u0639\u0631\u0628\u064a",              // Arabic
    L"emoji-\U0001F600",                      // outside the BMP
    L"cafe\u0301",                            // combining acute accent
    L"trailing-dot.",
};

TEST(UnicodeNames, EveryNameIsShownBackedUpKeptAndPruned) {
  Sandbox box;
  const std::wstring source = Wide(box.Path("")) + L"\u6e90-\u041e-\U0001F600\\";
  const std::wstring target = Wide(box.Path("")) + L"target\\";
  CreateDirectoryW(Long(source).c_str(), nullptr);
  CreateDirectoryW(Long(target).c_str(), nullptr);
  for (const wchar_t* name : kNames) {
    WriteWide(source + name + L".txt", "file");
    CreateDirectoryW(Long(source + name).c_str(), nullptr);
    WriteWide(source + name + L"\\" + name, "inner");
  }
  WriteWide(source + L"plain.txt", "plain");
  const std::string settings = box.Path("Plivex.ini");
  WriteUnicodeSettings(settings,
                       L"[Profile]\r\nSynchronize Target=1\r\nMinimize On Use=0\r\n"
                       L"Auto Exit=0\r\nSource Folder=" +
                           source + L"\r\nTarget Folder=" + target + L"\r\n");
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Path(""))));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  const HWND sourceLabel = GetWindow(window, GW_CHILD);
  EXPECT_EQ(WideWindowText(sourceLabel), source);
  EXPECT_EQ(WideWindowText(GetWindow(sourceLabel, GW_HWNDNEXT)), target);

  // With `deletesMost`, the job would delete most of the target: it asks first, No the default,
  // and the test answers Yes.
  auto runJob = [&](int deletesMost) {
    SendCommand(window, 16);
    // The job has started once the run button is disabled, and ended once it is enabled again.
    WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(window, 16)); }, 2000);
    if (deletesMost) {
      const HWND question = plivex.WaitForMessageBox();
      ASSERT_NE(question, nullptr);
      const std::string text = MessageText(question);
      EXPECT_NE(text.find("would be deleted for good"), std::string::npos) << text;
      EXPECT_NE(text.find("Delete them?"), std::string::npos) << text;
      EXPECT_EQ(GetWindowLongA(GetDlgItem(question, IDNO), GWL_STYLE) & BS_TYPEMASK,
                BS_DEFPUSHBUTTON);
      ASSERT_TRUE(AnswerMessageBox(question, IDYES));
    }
    EXPECT_TRUE(WaitUntil(
        [&] { return WindowText(window) == "Plivex" && IsWindowEnabled(GetDlgItem(window, 16)); }));
    EXPECT_TRUE(Settle(window));
    const HWND message = plivex.MessageBoxWindow();
    if (message) ADD_FAILURE() << "unexpected message: " << MessageText(message);
  };
  runJob(0);
  for (const wchar_t* name : kNames) {
    EXPECT_EQ(ReadWide(target + name + L".txt"), "file") << testing::PrintToString(name);
    EXPECT_EQ(ReadWide(target + name + L"\\" + name), "inner") << testing::PrintToString(name);
    // The next run must find it unchanged: a copy changed in place with its time kept stays.
    WriteWide(target + name + L"\\" + name, "kept");
  }
  runJob(0);
  for (const wchar_t* name : kNames) {
    EXPECT_EQ(ReadWide(target + name + L"\\" + name), "kept") << testing::PrintToString(name);
    RemoveWide(source + name);
    RemoveWide(source + name + L".txt");
  }
  // Every name but one goes: most of the target.
  runJob(1);
  for (const wchar_t* name : kNames) {
    EXPECT_FALSE(ExistsWide(target + name)) << testing::PrintToString(name);
    EXPECT_FALSE(ExistsWide(target + name + L".txt")) << testing::PrintToString(name);
  }
  EXPECT_EQ(ReadWide(target + L"plain.txt"), "plain");

  // Closing saves the settings; the folder reads back whole.
  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex.WaitForExit(code));
  wchar_t saved[1024] = L"";
  GetPrivateProfileStringW(L"Profile", L"Source Folder", L"", saved, 1024, Wide(settings).c_str());
  EXPECT_EQ(std::wstring(saved), source);
  RemoveWide(source);
  RemoveWide(target);
}

}  // namespace
