#include <windows.h>

#include <urlmon.h>

#include "shell/win32/help_options.h"
#include "shell/win32/help_page.h"
#include "shell/win32/ole.h"
#include "shell/win32/win32_window.h"

using ShowHtmlDialogFunction = HRESULT(WINAPI*)(HWND, IMoniker*, VARIANT*, WCHAR*, VARIANT*);

static const int kWideUnits = 512;

HMODULE LoadSystemLibrary(const std::string& name) {
  char folder[MAX_PATH] = "";
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  // The altered search path looks for the library's own dependencies beside it, in the system
  // folder, rather than beside the program.
  return LoadLibraryExA((std::string(folder) + "\\" + name).c_str(), nullptr,
                        LOAD_WITH_ALTERED_SEARCH_PATH);
}

void ShowHelpPage(const std::string& url, int width, int height) {
  const std::string options = HelpOptionsText(width, height);
  WCHAR wideUrl[kWideUnits];
  WCHAR wideOptions[kWideUnits];
  // A text that does not fit would reach the dialog cut off: show nothing instead.
  if (!MultiByteToWideChar(CP_ACP, 0, url.c_str(), -1, wideUrl, kWideUnits)) return;
  if (!MultiByteToWideChar(CP_ACP, 0, options.c_str(), -1, wideOptions, kWideUnits)) return;
  EnsureOleInitialized();
  const HMODULE library = LoadSystemLibrary("MSHTML.DLL");
  if (!library) return;
  const FARPROC found = GetProcAddress(library, "ShowHTMLDialog");
  if (found) {
    const auto showDialog =
        reinterpret_cast<ShowHtmlDialogFunction>(reinterpret_cast<void*>(found));
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(CreateURLMoniker(nullptr, wideUrl, &moniker))) {
      showDialog(win32Window.mainWindow, moniker, nullptr, wideOptions, nullptr);
      moniker->Release();
    }
  }
  FreeLibrary(library);
}
