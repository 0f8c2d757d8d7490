#include <windows.h>

#include <shlobj.h>

#include "engine/paths.h"
#include "job/app_state.h"
#include "job/checks.h"
#include "shell/exe_path.h"
#include "shell/win32/folder_chooser.h"
#include "shell/win32/ole.h"
#include "shell/win32/win32_window.h"

static const UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;  // 65

int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED &&
      GetFileAttributesA(reinterpret_cast<const char*>(data)) != INVALID_FILE_ATTRIBUTES) {
    SendMessageA(dialog, BFFM_SETSELECTIONA, 1, data);
  }
  return 0;
}

std::string BrowseForFolder(const std::string& title, UINT flags,
                            const std::string& initialFolder) {
  char result[2048] = "";
  EnsureOleInitialized();
  BROWSEINFOA browse = {};
  browse.hwndOwner = win32Window.mainWindow;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = flags;
  browse.lpfn = SelectInitialFolder;
  browse.lParam = reinterpret_cast<LPARAM>(initialFolder.c_str());
  const PIDLIST_ABSOLUTE items = SHBrowseForFolderA(&browse);
  // SHGetPathFromIDListA writes at most MAX_PATH characters, well inside the buffer.
  if (items && !SHGetPathFromIDListA(items, result)) result[0] = '\0';
  CoTaskMemFree(items);
  return result;
}

void ChooseFolder(int panel) {
  std::string folder = panel == 0 ? appState.sourceFolder : appState.targetFolder;
  const char* title = panel == 0 ? "Choose source folder" : "Choose target folder";
  const std::string initial = PathExists(folder) ? folder : GetExeFolder();
  folder = BrowseForFolder(title, kBrowseFlags, initial);
  if (folder.empty()) return;
  EnsureTrailingSeparator(folder);
  if (panel == 1 && !CheckWritableMedia(folder)) return;
  SetWindowTextA(panel == 0 ? win32Window.sourceLabel : win32Window.targetLabel, folder.c_str());
  InvalidateRect(win32Window.mainWindow, nullptr, TRUE);
  (panel == 0 ? appState.sourceFolder : appState.targetFolder) = folder;
}
