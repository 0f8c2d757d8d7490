// The Source and Target buttons: the system's folder browser, opened at the right folder, and
// what a choice or a cancel does to the label.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "plivex_driver.h"

namespace {

// The text of the tree item selected in another process's tree view: the item record and its
// text buffer must live in that process, so they are placed there and read back.
std::string SelectedItemText(HWND tree) {
  const LRESULT item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  if (!item) return std::string();
  DWORD processId = 0;
  GetWindowThreadProcessId(tree, &processId);
  const HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return std::string();
  char* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  char text[MAX_PATH] = "";
  if (remote) {
    TVITEMA record = {};
    record.mask = TVIF_TEXT;
    record.hItem = reinterpret_cast<HTREEITEM>(item);
    record.pszText = remote + sizeof record;
    record.cchTextMax = MAX_PATH;
    WriteProcessMemory(process, remote, &record, sizeof record, nullptr);
    if (SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote))) {
      ReadProcessMemory(process, remote + sizeof record, text, sizeof text - 1, nullptr);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

// The same in UTF-16, for a name outside the code page.
std::wstring SelectedItemWideText(HWND tree) {
  const LRESULT item = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  if (!item) return std::wstring();
  DWORD processId = 0;
  GetWindowThreadProcessId(tree, &processId);
  const HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return std::wstring();
  char* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  wchar_t text[MAX_PATH] = L"";
  if (remote) {
    TVITEMW record = {};
    record.mask = TVIF_TEXT;
    record.hItem = reinterpret_cast<HTREEITEM>(item);
    record.pszText = reinterpret_cast<wchar_t*>(remote + sizeof record);
    record.cchTextMax = MAX_PATH;
    WriteProcessMemory(process, remote, &record, sizeof record, nullptr);
    if (SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote))) {
      ReadProcessMemory(process, remote + sizeof record, text, sizeof text - sizeof(wchar_t),
                        nullptr);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

BOOL CALLBACK FindTree(HWND child, LPARAM found) {
  if (lstrcmpiA(ClassName(child).c_str(), "SysTreeView32") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

class FolderChooser : public testing::Test {
 protected:
  explicit FolderChooser(const std::string& parent = "") : box_(parent) {}

  void SetUp() override {
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Folder())));
    window_ = plivex_.WaitForVisibleWindow();
    ASSERT_NE(window_, nullptr);
  }

  // Presses the button and waits for the browser; returns it.
  HWND OpenBrowser(int commandId) {
    SendCommand(window_, commandId);
    HWND browser = nullptr;
    WaitUntil([&] { return (browser = plivex_.DialogWindow()) != nullptr; });
    return browser;
  }

  std::string LabelText(int index) {
    HWND label = GetWindow(window_, GW_CHILD);
    if (index == 1) label = GetWindow(label, GW_HWNDNEXT);
    return WindowText(label);
  }

  Sandbox box_;
  PlivexProcess plivex_;
  HWND window_ = nullptr;
};

TEST_F(FolderChooser, CancelChangesNothing) {
  const HWND browser = OpenBrowser(10);
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(AnswerMessageBox(browser, IDCANCEL));
  ASSERT_TRUE(Settle(window_));
  EXPECT_EQ(LabelText(0), "");
  EXPECT_EQ(plivex_.DialogWindow(), nullptr);
}

// Wine's browser walks down to its initial folder by listing each folder on the way, and gives up
// when a listing changes under it: this test's program lives where no other test makes folders.
class FolderChooserAtRoot : public FolderChooser {
 protected:
  FolderChooserAtRoot() : FolderChooser("C:\\") {}
};

TEST_F(FolderChooserAtRoot, WithNoFolderItOpensAtTheProgramsFolderAndStoresItWithABackslash) {
  // Both folders empty: the browser preselects the executable's own folder.
  for (int panel = 0; panel < 2; ++panel) {
    SCOPED_TRACE(panel == 0 ? "source" : "target");
    const HWND browser = OpenBrowser(10 + panel);
    ASSERT_NE(browser, nullptr);
    HWND tree = nullptr;
    EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
    ASSERT_NE(tree, nullptr);
    // The browser may still be walking down to the folder when it appears.
    const std::string folder = box_.Folder().substr(0, box_.Folder().size() - 1);
    const std::string name = folder.substr(folder.rfind('\\') + 1);
    EXPECT_TRUE(WaitUntil([&] { return SelectedItemText(tree) == name; }))
        << "selected: " << SelectedItemText(tree) << ", expected " << name;
    ASSERT_TRUE(AnswerMessageBox(browser, IDOK));
    ASSERT_TRUE(Settle(window_));
    EXPECT_EQ(LabelText(panel), box_.Folder());
  }
  // The chosen folders are what a close saves.
  PostMessageA(window_, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(ProfileValue(box_.Path("Plivex.ini"), "Source Folder"), box_.Folder());
  EXPECT_EQ(ProfileValue(box_.Path("Plivex.ini"), "Target Folder"), box_.Folder());
}

// A folder whose name the code page cannot hold: the browser opens at it, and the choice shows in
// the label and is saved whole.
TEST_F(FolderChooserAtRoot, AFolderOfAnyNameIsOpenedShownAndSaved) {
  const std::wstring name = L"\u65e5\u672c-\u041e\u0440-\U0001F600";
  std::wstring folder(box_.Folder().begin(), box_.Folder().end());
  folder += name + L"\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // The settings as the program writes such a folder: UTF-16 with its byte-order mark.
  const std::wstring settings = L"[Profile]\r\nSource Folder=" + folder + L"\r\n";
  std::string bytes = "\xff\xfe";
  bytes.append(reinterpret_cast<const char*>(settings.data()), settings.size() * sizeof(wchar_t));
  // The window read the settings at its start, before they were written, and saves its own at
  // its end: it is closed first and the program started again on the new file.
  PostMessageA(window_, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  WriteTextFile(box_.Path("Plivex.ini"), bytes);
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box_.Folder(), "-again")));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);

  SendCommand(window, 10);
  HWND browser = nullptr;
  WaitUntil([&] { return (browser = plivex.DialogWindow()) != nullptr; });
  ASSERT_NE(browser, nullptr);
  HWND tree = nullptr;
  EnumChildWindows(browser, FindTree, reinterpret_cast<LPARAM>(&tree));
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return SelectedItemWideText(tree) == name; }));
  ASSERT_TRUE(AnswerMessageBox(browser, IDOK));
  ASSERT_TRUE(Settle(window));
  wchar_t label[1024] = L"";
  GetWindowTextW(GetWindow(window, GW_CHILD), label, 1024);
  EXPECT_EQ(std::wstring(label), folder);
  PostMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(plivex.WaitForExit(code));
  const std::wstring path(box_.Folder().begin(), box_.Folder().end());
  wchar_t saved[1024] = L"";
  GetPrivateProfileStringW(L"Profile", L"Source Folder", L"", saved, 1024,
                           (path + L"Plivex.ini").c_str());
  EXPECT_EQ(std::wstring(saved), folder);
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
