// The Help button: the HTML dialog's options, and no harm where the HTML engine is missing.
#include <gtest/gtest.h>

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

TEST(HelpButton, WithoutTheHtmlEngineDoesNothingVisible) {
  Sandbox box;
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Folder())));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  SendCommand(window, 12);
  SendCommand(window, 12);
  ASSERT_TRUE(Settle(window));
  EXPECT_EQ(plivex.MessageBoxWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(WindowText(window), "Plivex");
  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

}  // namespace
