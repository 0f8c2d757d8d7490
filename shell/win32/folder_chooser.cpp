/*
 * Lets the user pick the source or target folder in the shell's folder browser, starting at the
 * current choice or else the program's folder; a target pick is checked first, then the pick is
 * shown on the panel's label and tip and stored in appState.
 */
#include <windows.h>

#include <shlobj.h>

#include <vector>

#include "engine/paths.h"
#include "engine/wide_path_win32.h"
#include "job/app_state.h"
#include "job/checks.h"
#include "shell/exe_path.h"
#include "shell/win32/folder_chooser.h"
#include "shell/win32/ole.h"
#include "shell/win32/panels.h"
#include "shell/win32/win32_window.h"

static const UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;  // 65

// The data is the UTF-16 initial folder; it is selected only after BFFM_INITIALIZED and only if it
// exists, else the browser keeps its own start.
int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
  const wchar_t* folder = reinterpret_cast<const wchar_t*>(data);
  if (message == BFFM_INITIALIZED &&
      GetFileAttributesW(LongPathWide(folder).c_str()) != INVALID_FILE_ATTRIBUTES) {
    SendMessageW(dialog, BFFM_SETSELECTIONW, 1, data);
  }
  return 0;
}

std::string BrowseForFolder(const std::string& title, UINT flags,
                            const std::string& initialFolder) {
  EnsureOleInitialized();
  const std::wstring wideTitle = WideText(title);
  const std::wstring initial = WideText(initialFolder);
  BROWSEINFOW browse = {};
  browse.hwndOwner = win32Window.mainWindow;
  browse.lpszTitle = wideTitle.c_str();
  browse.ulFlags = flags;
  browse.lpfn = SelectInitialFolder;
  // The pointer stays valid because initial outlives the modal SHBrowseForFolderW call.
  browse.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  const PIDLIST_ABSOLUTE items = SHBrowseForFolderW(&browse);
  // Room for the longest path the platform takes, not MAX_PATH.
  std::vector<wchar_t> result(kLongestPath + 1, L'\0');
  // A cancel gives null items and leaves the buffer zeroed; a failed conversion is zeroed too, so
  // either way an empty string comes back.
  if (items && !SHGetPathFromIDListEx(items, result.data(), static_cast<DWORD>(result.size()),
                                      GPFIDL_DEFAULT)) {
    result[0] = L'\0';
  }
  CoTaskMemFree(items);
  return Utf8Text(result.data(), wcslen(result.data()));
}

void ChooseFolder(int panel) {
  std::string folder = panel == 0 ? appState.sourceFolder : appState.targetFolder;
  const char* title = panel == 0 ? "Choose source folder" : "Choose target folder";
  const std::string initial = PathExists(folder) ? folder : GetExeFolder();
  folder = BrowseForFolder(title, kBrowseFlags, initial);
  if (folder.empty()) return;
  EnsureTrailingSeparator(folder);
  // The target must pass CheckWritableMedia; on failure the return leaves both label and state
  // unchanged.
  if (panel == 1 && !CheckWritableMedia(appState, folder)) return;
  const HWND label = panel == 0 ? win32Window.sourceLabel : win32Window.targetLabel;
  const std::wstring wide = WideText(folder);
  SetWindowTextW(label, wide.c_str());
  SetPanelTip(label, wide);
  InvalidateRect(win32Window.mainWindow, nullptr, TRUE);
  (panel == 0 ? appState.sourceFolder : appState.targetFolder) = folder;
}
