// A stand-in for the HTML engine's library (built as mshtml.dll): ShowHTMLDialog shows nothing
// and appends what it was handed to the file that PLIVEX_HTML_RECORD names, one line per call:
// this library's own path | parent window | URL | options | input and output given (0/1).
#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <string>

static HMODULE self = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

static std::string Narrow(const WCHAR* text) {
  if (!text) return "<null>";
  char narrow[2048] = "";
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

static std::string MonikerText(IMoniker* moniker) {
  if (!moniker) return "<null>";
  std::string text = "<no name>";
  IBindCtx* context = nullptr;
  if (FAILED(CreateBindCtx(0, &context))) return text;
  LPOLESTR name = nullptr;
  if (SUCCEEDED(moniker->GetDisplayName(context, nullptr, &name))) {
    text = Narrow(name);
    CoTaskMemFree(name);
  }
  context->Release();
  return text;
}

extern "C" __declspec(dllexport) HRESULT WINAPI
    ShowHTMLDialog(HWND parent, IMoniker* moniker, VARIANT* input, WCHAR* options,
                   VARIANT* output) {
  char module[MAX_PATH] = "";
  GetModuleFileNameA(self, module, MAX_PATH);
  char recordPath[MAX_PATH] = "";
  if (!GetEnvironmentVariableA("PLIVEX_HTML_RECORD", recordPath, MAX_PATH)) return E_FAIL;
  FILE* record = std::fopen(recordPath, "ab");
  if (!record) return E_FAIL;
  std::fprintf(record, "%s|%lu|%s|%s|%d%d\n", module,
               static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(parent)),
               MonikerText(moniker).c_str(), Narrow(options).c_str(), input ? 1 : 0,
               output ? 1 : 0);
  std::fclose(record);
  return S_OK;
}
