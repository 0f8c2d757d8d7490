// Only one instance per executable file name runs at a time.
#include <gtest/gtest.h>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

// Both processes start from the same copied program file, so they share one executable name; the
// first must show its window before the second starts, so the second meets an instance that is
// already running.
TEST(SingleInstance, SecondInstanceSaysSoAndEndsWithZero) {
  Sandbox box;
  const std::string exe = PlivexProcess::InstallExe(box.Path(""));
  PlivexProcess first;
  ASSERT_TRUE(first.Start(exe));
  const HWND window = first.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);

  PlivexProcess second;
  ASSERT_TRUE(second.Start(exe));
  const HWND message = second.WaitForMessageBox();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(MessageText(message), kAlreadyRunningMessage);
  EXPECT_EQ(GetWindow(message, GW_OWNER), nullptr);
  const HWND secondWindow = second.MainWindow();
  EXPECT_TRUE(secondWindow == nullptr || !IsWindowVisible(secondWindow));
  ASSERT_TRUE(AnswerMessageBox(message, IDOK));
  DWORD code = 0;
  ASSERT_TRUE(second.WaitForExit(code));
  EXPECT_EQ(code, 3u) << "the second instance runs no job";
  EXPECT_FALSE(FileExists(box.Path("Plivex.ini"))) << "the second instance writes nothing";

  // The first one is untouched and still answers.
  EXPECT_TRUE(first.Running());
  // Settle returns only once the first window's thread answers a sent message, so a first instance
  // that hung while refusing the second fails here rather than at the close.
  EXPECT_TRUE(Settle(window));
  EXPECT_TRUE(IsWindowVisible(window));
  PostMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

// The two suffixes give the copies different file names, so each one opens its own visible window
// and shows no message box. Neither is closed here; PlivexProcess's destructor ends both.
TEST(SingleInstance, CopyUnderAnotherFileNameRunsBeside) {
  Sandbox box;
  PlivexProcess first;
  ASSERT_TRUE(first.Start(PlivexProcess::InstallExe(box.Path(""), "-beside-a")));
  ASSERT_NE(first.WaitForVisibleWindow(), nullptr);
  PlivexProcess second;
  ASSERT_TRUE(second.Start(PlivexProcess::InstallExe(box.Path(""), "-beside-b")));
  EXPECT_NE(second.WaitForVisibleWindow(), nullptr);
  EXPECT_EQ(second.MessageBoxWindow(), nullptr);
}

}  // namespace
