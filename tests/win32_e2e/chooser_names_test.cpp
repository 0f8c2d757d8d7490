// The folder browser with a folder whose name the code page cannot hold. Runs alone: see below.
#include <gtest/gtest.h>

#include <string>

#include "plivex_driver.h"

namespace {

// A folder whose name the code page cannot hold: the browser opens at it, and the choice shows in
// the label and is saved whole.
TEST(FolderChooserNames, AFolderOfAnyNameIsOpenedShownAndSaved) {
  // Wine's browser gives up when a folder on its way changes while it walks down: its own folder
  // in C:\, and no other test running.
  Sandbox box("C:\\");
  const std::string folderText = box.Path("");
  const std::wstring name = L"\u65e5\u672c-\u041e\u0440-\U0001F600";
  std::wstring folder(folderText.begin(), folderText.end());
  folder += name + L"\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // The settings as the program writes such a folder: UTF-16 with its byte-order mark.
  const std::wstring settings = L"[Profile]\r\nSource Folder=" + folder + L"\r\n";
  std::string bytes = "\xff\xfe";
  bytes.append(reinterpret_cast<const char*>(settings.data()), settings.size() * sizeof(wchar_t));
  WriteTextFile(box.Path("Plivex.ini"), bytes);
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Path(""))));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);

  SendCommand(window, 10);
  HWND browser = nullptr;
  WaitUntil([&] { return (browser = plivex.DialogWindow()) != nullptr; });
  ASSERT_NE(browser, nullptr);
  const HWND tree = FindTreeView(browser);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return SelectedTreeItemText(tree) == name; }));
  ASSERT_TRUE(AnswerMessageBox(browser, IDOK));
  ASSERT_TRUE(Settle(window));
  wchar_t label[1024] = L"";
  GetWindowTextW(GetWindow(window, GW_CHILD), label, 1024);
  EXPECT_EQ(std::wstring(label), folder);
  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex.WaitForExit(code));
  const std::wstring path(folderText.begin(), folderText.end());
  wchar_t saved[1024] = L"";
  GetPrivateProfileStringW(L"Profile", L"Source Folder", L"", saved, 1024,
                           (path + L"Plivex.ini").c_str());
  EXPECT_EQ(std::wstring(saved), folder);
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
