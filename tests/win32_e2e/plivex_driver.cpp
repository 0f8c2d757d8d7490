/*
 * Helpers for the end-to-end tests, which run the program under Wine: sandbox files and settings,
 * a per-test copy of the program, finding its windows by process and class, sending clicks and
 * keys, and reading state out of other processes. Most waits go through WaitUntil, which polls
 * every 10 ms until a condition holds or a deadline passes. Settle then checks that a window's
 * thread has handled what was sent to it. PlivexProcess owns the started process's handles and
 * ends the process if it is still running on destruction. A global environment creates Wine's
 * desktop once, under a named mutex, before any test runs.
 */
#include "plivex_driver.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

// A host path given at build time becomes its Wine form, e.g. "/build/plivex.exe" turns into
// "Z:\build\plivex.exe".
std::string BuildFilePath(const char* hostPath) {
  // Wine shows the host's root as drive Z:.
  std::string path = "Z:" + std::string(hostPath);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string PlivexExePath() {
  return BuildFilePath(PLIVEX_EXE);
}

// Binary mode writes the bytes unchanged, so the "\r\n" in settings text stays as given; an
// existing file is truncated.
void WriteTextFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
}

// Gives an empty string when the file cannot be opened.
std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Gives 1 only for an existing file that is not a folder; a missing path and a folder both give 0.
int FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Errors are dropped, and a folder that already exists is not an error.
void MakeFolders(const std::string& path) {
  std::error_code ignored;
  fs::create_directories(path, ignored);
}

// Joins the two 32-bit halves of the size; -1 means the attributes could not be read.
long long FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Unsigned tick subtraction stays correct across GetTickCount's wraparound. The condition runs at
// least once, even with a zero deadline; the result is 1 as soon as it holds and 0 once more than
// deadlineMs has passed.
int WaitUntil(const std::function<bool()>& condition, DWORD deadlineMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return 1;
    if (GetTickCount() - start > deadlineMs) return 0;
    Sleep(10);
  }
}

std::string SettingsText(int synchronize, int minimize, int autoExit, const std::string& source,
                         const std::string& target) {
  std::ostringstream text;
  text << "[Profile]\r\nSynchronize Target=" << synchronize << "\r\nMinimize On Use=" << minimize
       << "\r\nAuto Exit=" << autoExit << "\r\nSource Folder=" << source
       << "\r\nTarget Folder=" << target << "\r\n";
  return text.str();
}

// The copy's name comes from the running test's suite and test names plus the suffix, with
// non-alphanumerics turned into '-'. For example, SingleInstance /
// CopyUnderAnotherFileNameRunsBeside with "-beside-a" gives
// "plivex-SingleInstance-CopyUnderAnotherFileNameRunsBeside--beside-a.exe". It must be called
// inside a running test, because current_test_info is dereferenced.
std::string PlivexProcess::InstallExe(const std::string& folder, const std::string& suffix) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "-" + test->name() + suffix;
  for (char& c : name) {
    if (!IsCharAlphaNumericA(c)) c = '-';
  }
  const std::string path = folder + "plivex-" + name + ".exe";
  CopyFileA(PlivexExePath().c_str(), path.c_str(), FALSE);
  return path;
}

PlivexProcess::~PlivexProcess() {
  // A null process handle means nothing was started, so there is nothing to end or close.
  if (!process_.hProcess) return;
  // A test that failed half-way must not leave its program running into the next test.
  if (Running()) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

// The path is quoted so blanks in it survive. The current folder is the program's own: the text up
// to and including the last backslash.
int PlivexProcess::Start(const std::string& exePath, const std::string& arguments,
                         const ProgramCopyGate* gate) {
  std::string commandLine = "\"" + exePath + "\"";
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  const std::string folder = exePath.substr(0, exePath.rfind('\\') + 1);
  if (!gate) {
    // CreateProcessA may write into the command-line buffer, so it gets commandLine.data() and not
    // a const pointer.
    return CreateProcessA(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process_) != 0;
  }
  // The child copies the environment when it is created, so it keeps the gate path after gatePath
  // restores the variable on return.
  const ScopedEnvironment gatePath(ProgramCopyGate::kVariable, gate->Path());
  // The process is started suspended so the gate is loaded before any of the program's own code
  // runs; ResumeThread reports failure as (DWORD)-1.
  if (!CreateProcessA(exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, folder.c_str(), &startup, &process_)) {
    return 0;
  }
  if (!ProgramCopyGate::LoadInto(process_.hProcess)) {
    ADD_FAILURE() << "the copy gate could not be loaded into the program";
    TerminateProcess(process_.hProcess, 1);
    return 0;
  }
  return ResumeThread(process_.hThread) != static_cast<DWORD>(-1);
}

struct WindowSearch {
  DWORD processId;
  const char* className;
  const char* caption;
  int visibleOnly;
  HWND found;
};

// Windows of other processes are skipped, and so are hidden ones when visibleOnly is set. The
// class name is compared without case and the caption exactly, when one is given. Returning FALSE
// stops the enumeration at the first match.
static BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  WindowSearch& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId) return TRUE;
  if (search.visibleOnly && !IsWindowVisible(window)) return TRUE;
  if (lstrcmpiA(ClassName(window).c_str(), search.className) != 0) return TRUE;
  if (search.caption && WindowText(window) != search.caption) return TRUE;
  search.found = window;
  return FALSE;
}

static HWND FindProcessWindow(DWORD processId, const char* className, const char* caption,
                              int visibleOnly) {
  WindowSearch search = {processId, className, caption, visibleOnly, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Visibility is not required, so this also finds a main window that is still hidden.
HWND PlivexProcess::MainWindow() const {
  return FindProcessWindow(Id(), "Plivex", nullptr, 0);
}

// Gives null when no visible main window appears before the wait's deadline.
HWND PlivexProcess::WaitForVisibleWindow() {
  HWND window = nullptr;
  WaitUntil([&] {
    window = MainWindow();
    return window && IsWindowVisible(window);
  });
  return window && IsWindowVisible(window) ? window : nullptr;
}

// Needs the caption "Plivex"; DialogWindow drops that test, so it also catches the folder browser
// or any other dialog.
HWND PlivexProcess::MessageBoxWindow() const {
  return FindProcessWindow(Id(), "#32770", "Plivex", 1);
}

HWND PlivexProcess::DialogWindow() const {
  return FindProcessWindow(Id(), "#32770", nullptr, 1);
}

HWND PlivexProcess::WaitForMessageBox() {
  HWND box = nullptr;
  WaitUntil([&] { return (box = MessageBoxWindow()) != nullptr; });
  return box;
}

// exitCode is written only when the process ends within deadlineMs; on a timeout the result is 0.
int PlivexProcess::WaitForExit(DWORD& exitCode, DWORD deadlineMs) {
  if (WaitForSingleObject(process_.hProcess, deadlineMs) != WAIT_OBJECT_0) return 0;
  GetExitCodeProcess(process_.hProcess, &exitCode);
  return 1;
}

int PlivexProcess::Running() const {
  return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

// 0xFFFF is the control ID of a message box's text.
std::string MessageText(HWND box) {
  return WindowText(GetDlgItem(box, 0xFFFF));
}

// Posts the click with the button's handle, as the button itself would, then waits until the box
// is destroyed; the result is 0 if the box stays.
int AnswerMessageBox(HWND box, int buttonId) {
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
  return WaitUntil([&] { return !IsWindow(box); });
}

// Messages sent earlier to the window's thread, including those from SendNotifyMessageA, are
// handled before this WM_NULL. A 1 therefore means they are done; the result is 0 after 15 s
// without an answer.
int Settle(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &result) != 0;
}

// Waits for the main window to turn invisible, then for its thread to answer.
int WaitForStopRequest(HWND mainWindow) {
  return WaitUntil([&] { return !IsWindowVisible(mainWindow); }) && Settle(mainWindow);
}

// Text longer than 4095 characters is cut.
std::string WindowText(HWND window) {
  char text[4096] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

// The two corners are mapped as two POINTs from screen coordinates to reference's client
// coordinates.
RECT RectIn(HWND window, HWND reference) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Returns without waiting for the program's thread, so a test can queue more messages behind this
// one. An lParam of 0 names no control handle.
void SendCommand(HWND mainWindow, int id) {
  SendNotifyMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// "<absent>" tells a missing key apart from an empty value.
std::string ProfileValue(const std::string& settingsPath, const char* key) {
  char value[2048] = "";
  GetPrivateProfileStringA("Profile", key, "<absent>", value, sizeof value, settingsPath.c_str());
  return value;
}

// Any error ends the walk quietly, so a missing folder gives 0 bytes and a count of 0. Folders
// themselves are not counted.
long long TreeBytes(const std::string& folder, int* fileCount) {
  long long bytes = 0;
  int count = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    bytes += static_cast<long long>(it->file_size(error));
    ++count;
  }
  if (fileCount) *fileCount = count;
  return bytes;
}

const int kJobControlIds[7] = {10, 11, 12, 16, 15, 14, 13};

// Copies the window's screen area into a top-down 32-bit DIB (the negative height) and returns the
// pixel with the smallest r+g+b. The starting sum of 766 lets the first pixel always replace the
// white default; white is returned if no bits were made.
COLORREF DarkestPixel(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  COLORREF darkest = RGB(255, 255, 255);
  int darkestSum = 3 * 255 + 1;
  const DWORD* pixel = static_cast<const DWORD*>(bits);
  for (int i = 0; bits && i < width * height; ++i) {
    // Each 32-bit DIB pixel is 0x00RRGGBB, so red is in bits 16-23.
    const int r = (pixel[i] >> 16) & 0xFF, g = (pixel[i] >> 8) & 0xFF, b = pixel[i] & 0xFF;
    if (r + g + b < darkestSum) {
      darkestSum = r + g + b;
      darkest = RGB(r, g, b);
    }
  }
  // The old bitmap is selected back before the new one is deleted.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return darkest;
}

// Bit 0 of corner picks the right edge and bit 1 the bottom: 0 is top left, 3 is bottom right.
void MoveToCorner(HWND window, int corner) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  const int x = corner & 1 ? GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left) : 0;
  const int y = corner & 2 ? GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top) : 0;
  SetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_NOSIZE);
}

// All inputs go out in one SendInput call, to whichever window is in the foreground. An Alt key
// wraps its letter: {'P', 1} gives Alt down, P down, P up, Alt up.
void TypeKeys(const std::vector<Keystroke>& keys) {
  std::vector<INPUT> inputs;
  auto add = [&](WORD virtualKey, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  for (const Keystroke& key : keys) {
    if (key.alt) add(VK_MENU, 0);
    add(key.virtualKey, 0);
    add(key.virtualKey, KEYEVENTF_KEYUP);
    if (key.alt) add(VK_MENU, KEYEVENTF_KEYUP);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// SetForegroundWindow can be refused, so it is retried every 10 ms until the window is in front or
// the deadline passes.
int Activate(HWND window) {
  return WaitUntil([&] {
    if (GetForegroundWindow() == window) return true;
    SetForegroundWindow(window);
    return false;
  });
}

static LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// After the first registration, RegisterClassA fails with the class already present, and
// CreateWindowExA still finds that class.
OwnActiveWindow::OwnActiveWindow() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = OwnWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "PlivexTestWindow";
  RegisterClassA(&windowClass);
  window_ = CreateWindowExA(0, "PlivexTestWindow", "test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  Activate(window_);
}

OwnActiveWindow::~OwnActiveWindow() {
  DestroyWindow(window_);
}

// The previous value is kept only when one was set and it fit the buffer; otherwise the destructor
// deletes the variable.
ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  char previous[4096] = "";
  const DWORD length = GetEnvironmentVariableA(name, previous, sizeof previous);
  hadValue_ = length > 0 && length < sizeof previous;
  if (hadValue_) previous_ = previous;
  SetEnvironmentVariableA(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  // A null value removes the variable.
  SetEnvironmentVariableA(name_.c_str(), hadValue_ ? previous_.c_str() : nullptr);
}

// Finds the first process whose parent is parentId and whose file name matches without case. The
// result is 0 when there is none or the snapshot fails.
DWORD FindChildProcess(DWORD parentId, const char* fileName) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = Process32First(snapshot, &entry); more && !found;
       more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID == parentId && lstrcmpiA(entry.szExeFile, fileName) == 0) {
      found = entry.th32ProcessID;
    }
  }
  CloseHandle(snapshot);
  return found;
}

// Empty when the process cannot be opened or its image name cannot be read.
std::string ProcessImagePath(DWORD processId) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return std::string();
  char path[MAX_PATH] = "";
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameA(process, 0, path, &size)) path[0] = '\0';
  CloseHandle(process);
  return path;
}

// The 32-bit layouts of the two records that lead to a process's command line.
struct ProcessParameters32 {
  // At offset 0x40 of the 32-bit process parameters lies the command line's UNICODE_STRING: its
  // byte length, its maximum length and a 32-bit buffer pointer.
  BYTE unused[0x40];
  USHORT length;
  USHORT maximumLength;
  DWORD buffer;
};

// Query class 0 is basic information, and basic mirrors its 32-bit layout with the PEB address
// second. The process-parameters pointer lies at PEB offset 0x10. The result is empty if any step
// fails, for instance in a process that has only just been created.
std::string ProcessCommandLine(DWORD processId) {
  using QueryFunction = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process || !query) return std::string();
  std::string text;
  struct {
    LONG exitStatus;
    DWORD peb;
    DWORD rest[4];
  } basic = {};
  DWORD parametersAddress = 0;
  ProcessParameters32 parameters = {};
  if (query(process, 0, &basic, sizeof basic, nullptr) == 0 &&
      ReadProcessMemory(process, reinterpret_cast<void*>(basic.peb + 0x10), &parametersAddress,
                        sizeof parametersAddress, nullptr) &&
      ReadProcessMemory(process, reinterpret_cast<void*>(parametersAddress), &parameters,
                        sizeof parameters, nullptr)) {
    // length counts bytes, so halving it gives UTF-16 characters.
    std::wstring wide(parameters.length / 2, L'\0');
    if (ReadProcessMemory(process, reinterpret_cast<void*>(parameters.buffer), wide.data(),
                          parameters.length, nullptr)) {
      char narrow[4096] = "";
      // The text is converted to the ANSI code page and cut to 4095 bytes.
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
      text = narrow;
    }
  }
  CloseHandle(process);
  return text;
}

// Waits up to 5 s so that the process is gone on return.
void EndProcess(DWORD processId) {
  const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
  if (!process) return;
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
}

namespace {

// Wine starts its desktop process for the first window of a display. When the test and the
// program (or two tests) start it at the same moment, both wait for the same system service
// and time out after ten seconds; starting it here, one test process at a time, avoids that.
// The desktop process outlives the test and would keep ctest waiting on the test's output, so
// it gets NUL as its standard handles.
class DesktopFirst : public testing::Environment {
 public:
  // The mutex makes concurrent test processes take turns here. GetDesktopWindow starts Wine's
  // desktop process, which inherits the NUL handles swapped in; the saved handles go back right
  // after.
  void SetUp() override {
    const HANDLE lock = CreateMutexA(nullptr, FALSE, "plivex-e2e-desktop");
    WaitForSingleObject(lock, 60000);
    const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE saved[3];
    const HANDLE nul =
        CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    for (int i = 0; i < 3; ++i) {
      saved[i] = GetStdHandle(kinds[i]);
      SetStdHandle(kinds[i], nul);
    }
    GetDesktopWindow();
    for (int i = 0; i < 3; ++i) SetStdHandle(kinds[i], saved[i]);
    CloseHandle(nul);
    ReleaseMutex(lock);
    CloseHandle(lock);
  }
};

// Registering in a static initialiser has gtest run SetUp before the first test.
const testing::Environment* const desktopFirst =
    testing::AddGlobalTestEnvironment(new DesktopFirst);

}  // namespace

// EnumChildWindows walks all descendants, so a tree view nested at any depth is found; returning
// FALSE stops at the first one.
static BOOL CALLBACK MatchTree(HWND child, LPARAM found) {
  if (lstrcmpiA(ClassName(child).c_str(), "SysTreeView32") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

HWND FindTreeView(HWND browser) {
  HWND tree = nullptr;
  EnumChildWindows(browser, MatchTree, reinterpret_cast<LPARAM>(&tree));
  return tree;
}

// TVGN_CARET gives the selected item, and the result is empty when nothing is selected.
std::wstring SelectedTreeItemText(HWND tree) {
  const LRESULT item = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  if (!item) return std::wstring();
  DWORD processId = 0;
  GetWindowThreadProcessId(tree, &processId);
  const HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return std::wstring();
  // The item record and its text buffer must live in the browser's process.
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
      // At most MAX_PATH-1 characters are read, so the zeroed last element keeps text terminated.
      ReadProcessMemory(process, remote + sizeof record, text, sizeof text - sizeof(wchar_t),
                        nullptr);
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}
