// The Help button: the HTML dialog's options, and what reaches the HTML engine's dialog. A
// stand-in library records each call; one copy lies in the system folder, where the engine
// belongs, and another beside the program, where it must not be taken from.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plivex_driver.h"
#include "shell/win32/help_options.h"

namespace {

struct OptionsCase {
  int width, height;
  const char* text;
};

TEST(HelpOptions, NumbersKeepTheBlankOfTheirFormat) {
  const OptionsCase cases[] = {
      {618, 462, "dialogHeight: 462px;dialogWidth: 618px; help:0; resizable:1;"},
      {0, 1, "dialogHeight: 1px;dialogWidth: 0px; help:0; resizable:1;"},
      {-5, 1000000, "dialogHeight: 1000000px;dialogWidth:-5px; help:0; resizable:1;"},
  };
  for (const OptionsCase& c : cases) {
    EXPECT_EQ(HelpOptionsText(c.width, c.height), c.text) << c.width << " x " << c.height;
  }
}

// The system folder's own mshtml.dll is put back afterwards; the other tests run with the HTML
// engine switched off and never load it.
class SystemLibrary {
 public:
  explicit SystemLibrary(const std::string& standIn) {
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, MAX_PATH);
    path_ = std::string(folder) + "\\mshtml.dll";
    saved_ = path_ + ".plivex-saved";
    hadOne_ = MoveFileExA(path_.c_str(), saved_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    copied_ = CopyFileA(standIn.c_str(), path_.c_str(), FALSE) != 0;
  }
  ~SystemLibrary() {
    DeleteFileA(path_.c_str());
    if (hadOne_) MoveFileExA(saved_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  const std::string& Path() const { return path_; }
  int Copied() const { return copied_; }

 private:
  std::string path_, saved_;
  int hadOne_ = 0, copied_ = 0;
};

// Wine's loader takes the library of that name that the program names, instead of its own engine,
// for this one program (by its file name) while the object lives.
class NativeLibraryFor {
 public:
  NativeLibraryFor(const std::string& exePath, const char* library) {
    key_ = "Software\\Wine\\AppDefaults\\" + exePath.substr(exePath.rfind('\\') + 1);
    HKEY overrides = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str(), 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &overrides, nullptr) != ERROR_SUCCESS) {
      return;
    }
    const char kNative[] = "native";
    RegSetValueExA(overrides, library, 0, REG_SZ, reinterpret_cast<const BYTE*>(kNative),
                   sizeof kNative);
    RegCloseKey(overrides);
  }
  ~NativeLibraryFor() { RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str()); }
  NativeLibraryFor(const NativeLibraryFor&) = delete;
  NativeLibraryFor& operator=(const NativeLibraryFor&) = delete;

 private:
  std::string key_;
};

TEST(HelpButton, ThePagesAddressAndOptionsReachTheSystemsHtmlDialog) {
  Sandbox box;
  const std::string standIn = BuildFilePath(PLIVEX_HTML_STAND_IN);
  SystemLibrary system(standIn);
  ASSERT_TRUE(system.Copied()) << system.Path();
  ASSERT_TRUE(CopyFileA(standIn.c_str(), box.Path("MSHTML.DLL").c_str(), FALSE));
  const std::string record = box.Path("html-dialog.txt");
  ScopedEnvironment recordPath("PLIVEX_HTML_RECORD", record);
  const std::string exe = PlivexProcess::InstallExe(box.Path(""));
  NativeLibraryFor standInTaken(exe, "mshtml");
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(exe));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);

  // Two presses, two calls: nothing carries over from the first.
  SendCommand(window, 12);
  SendCommand(window, 12);
  ASSERT_TRUE(Settle(window));
  std::ostringstream parent;
  parent << reinterpret_cast<ULONG_PTR>(window);
  const std::vector<std::string> expected = {
      system.Path(), parent.str(), "res://" + exe + "/23/3",
      "dialogHeight: 462px;dialogWidth: 618px; help:0; resizable:1;", "00"};
  std::istringstream calls(ReadTextFile(record));
  int count = 0;
  for (std::string line; std::getline(calls, line); ++count) {
    SCOPED_TRACE(line);
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    ASSERT_EQ(fields.size(), expected.size());
    // The library's path as the loader spells it: the file system ignores case.
    EXPECT_EQ(lstrcmpiA(fields[0].c_str(), expected[0].c_str()), 0)
        << "loaded from " << fields[0] << " instead of " << expected[0];
    for (size_t i = 1; i < fields.size(); ++i) EXPECT_EQ(fields[i], expected[i]);
  }
  EXPECT_EQ(count, 2);
  EXPECT_EQ(plivex.MessageBoxWindow(), nullptr);
  EXPECT_EQ(WindowText(window), "Plivex");

  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
