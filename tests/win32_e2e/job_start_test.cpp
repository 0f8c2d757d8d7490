// From the moment a job is accepted the folders are fixed: a Source or Target command, or a
// click on a panel, that reaches the window right behind the run command changes nothing, even
// though the worker has not yet switched the window to working.
#include <gtest/gtest.h>

#include "plivex_driver.h"

namespace {

struct Action {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

const Action kActions[] = {
    {"Source", WM_COMMAND, MAKEWPARAM(10, BN_CLICKED), 0},
    {"Target", WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), 0},
    {"click on the source panel", WM_LBUTTONUP, 0, MAKELPARAM(20, 20)},
    {"click on the target panel", WM_LBUTTONUP, 0, MAKELPARAM(20, 50)},
};

class JobStart : public testing::TestWithParam<Action> {};

TEST_P(JobStart, FolderActionsRightBehindTheRunCommandDoNothing) {
  Sandbox box;
  const std::string source = box.Path("source\\");
  const std::string target = box.Path("target\\");
  MakeFolders(source);
  MakeFolders(target);
  WriteFile(source + "a.bin", "new");
  WriteTextFile(box.Path("Plivex.ini"), SettingsText(0, 0, 0, source, target));
  // The job is held at its copy until the end, so it is surely still working when the test looks.
  ProgramCopyGate gate(box.Path(""));
  gate.Close();
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Path("")), "", &gate));
  const HWND window = plivex.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  // Both are queued before the window handles the first, so the second comes before anything
  // the new worker asks of the window.
  SendCommand(window, 16);
  const Action& action = GetParam();
  SendNotifyMessageA(window, action.message, action.wParam, action.lParam);
  ASSERT_TRUE(gate.WaitForCopy()) << "the job never reached a copy";
  ASSERT_TRUE(WaitUntil([&] { return WindowText(window) == "Plivex: Working..."; }));
  ASSERT_TRUE(Settle(window));
  EXPECT_EQ(plivex.DialogWindow(), nullptr) << "a chooser or message opened during the job";
  EXPECT_FALSE(IsIconic(window)) << "a panel was opened during the job";
  const DWORD explorer = FindChildProcess(plivex.Id(), "explorer.exe");
  if (explorer) EndProcess(explorer);
  EXPECT_EQ(explorer, 0u) << "the file browser was started during the job";
  EXPECT_EQ(WindowText(window), "Plivex: Working...") << "the job was not held while checked";
  EXPECT_FALSE(FileExists(target + "a.bin")) << "the copy was not held";

  PostMessageA(window, WM_CLOSE, 0, 0);
  const HWND question = plivex.WaitForMessageBox();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(AnswerMessageBox(question, IDYES));
  ASSERT_TRUE(WaitForStopRequest(window));
  gate.Open();
  DWORD code = 1;
  ASSERT_TRUE(plivex.WaitForExit(code));
  EXPECT_FALSE(FileExists(target + "a.bin")) << "the stop did not catch the held copy";
  EXPECT_EQ(ProfileValue(box.Path("Plivex.ini"), "Source Folder"), source);
  EXPECT_EQ(ProfileValue(box.Path("Plivex.ini"), "Target Folder"), target);
}

INSTANTIATE_TEST_SUITE_P(Actions, JobStart, testing::ValuesIn(kActions),
                         [](const testing::TestParamInfo<Action>& action) {
                           std::string name = action.param.name;
                           for (char& c : name) {
                             if (!IsCharAlphaNumericA(c)) c = '_';
                           }
                           return name;
                         });

}  // namespace
