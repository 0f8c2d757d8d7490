#include <windows.h>

#include <urlmon.h>

#include "engine/wide_path_win32.h"
#include "shell/win32/help_options.h"
#include "shell/win32/help_page.h"
#include "shell/win32/ole.h"
#include "shell/win32/win32_window.h"

using ShowHtmlDialogFunction = HRESULT(WINAPI*)(HWND, IMoniker*, VARIANT*, WCHAR*, VARIANT*);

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
  // The address holds the program's path, UTF-8 as every path here.
  std::wstring wideUrl = WideText(url);
  std::wstring wideOptions = WideText(options);
  EnsureOleInitialized();
  const HMODULE library = LoadSystemLibrary("MSHTML.DLL");
  if (!library) return;
  const FARPROC found = GetProcAddress(library, "ShowHTMLDialog");
  if (found) {
    const auto showDialog =
        reinterpret_cast<ShowHtmlDialogFunction>(reinterpret_cast<void*>(found));
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(CreateURLMoniker(nullptr, wideUrl.c_str(), &moniker))) {
      showDialog(win32Window.mainWindow, moniker, nullptr, wideOptions.data(), nullptr);
      moniker->Release();
    }
  }
  FreeLibrary(library);
}
