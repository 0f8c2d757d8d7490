// Started with the argument "x": the configured job runs at once, without first showing the window.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "job/messages.h"
#include "plivex_driver.h"

namespace {

struct ArgumentCase {
  const char* name;
  const char* arguments;
};

class RefusedAutomaticRun : public testing::TestWithParam<ArgumentCase> {};

TEST_P(RefusedAutomaticRun, ShowsTheMessageAndEndsWithoutSaving) {
  Sandbox box;
  const std::string source = box.Path("source\\");
  MakeFolders(source);
  // Blanks and an extra section: a save would rewrite these bytes.
  const std::string settings =
      SettingsText(1, 0, 1, source, box.Path("missing\\")) + "[Other]\r\nKeep = me\r\n";
  WriteTextFile(box.Path("Plivex.ini"), settings);
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box.Path("")), GetParam().arguments));
  const HWND message = plivex.WaitForMessageBox();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(MessageText(message),
            std::string(kTargetMissingMessage) + "\r\n\r\n" + box.Path("missing\\"));
  const HWND window = plivex.MainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  ASSERT_TRUE(AnswerMessageBox(message, IDOK));
  DWORD code = 0;
  ASSERT_TRUE(plivex.WaitForExit(code));
  EXPECT_EQ(code, 3u) << "the job did not run";
  EXPECT_EQ(ReadTextFile(box.Path("Plivex.ini")), settings);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RefusedAutomaticRun,
                         testing::Values(ArgumentCase{"LowerCase", "x"},
                                         ArgumentCase{"UpperCase", "X"},
                                         ArgumentCase{"Quoted", "\"x\" ignored words"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A refused automatic run may have nobody to answer its messages (a scheduled task run whether
// the user is logged on or not): each box names its folder and closes by itself, and the run
// ends with 3. The tests shorten the box's minute through PLIVEX_BOX_SECONDS.
struct RefusalCase {
  const char* name;
  const char* source;  // below the sandbox; made unless it holds "missing"
  const char* target;
  // The messages' first lines, each followed by the folders they name, in order.
  std::vector<std::pair<const char*, std::string>> messages;
};

class UnattendedRefusal : public testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override { SetEnvironmentVariableA("PLIVEX_BOX_SECONDS", "5"); }
  void TearDown() override { SetEnvironmentVariableA("PLIVEX_BOX_SECONDS", nullptr); }
  // Waits for each box in turn and reads it. The boxes of a run share one time, so all but the
  // last are answered as a user at the screen would; the last is left alone until it closes.
  void ExpectBoxesClosingByThemselves(PlivexProcess& plivex,
                                      const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      const HWND message = plivex.WaitForMessageBox();
      ASSERT_NE(message, nullptr) << texts[i];
      EXPECT_EQ(MessageText(message), texts[i]);
      if (i + 1 < texts.size()) {
        ASSERT_TRUE(AnswerMessageBox(message, IDOK)) << texts[i];
      } else {
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(message); }, 30000)) << texts[i];
      }
    }
    DWORD code = 0;
    ASSERT_TRUE(plivex.WaitForExit(code, 30000));
    EXPECT_EQ(code, 3u) << "the job did not run";
    // The record says why, each reason on its line with the folder it concerns.
    const std::string record = ReadTextFile(box_.Path("Plivex.log"));
    for (const std::string& text : texts) {
      std::string line = "Ended: did not run: " + text.substr(0, text.find("\r\n"));
      const size_t folder = text.rfind("\r\n\r\n");
      if (folder != text.find("\r\n\r\n")) line += " (" + text.substr(folder + 4) + ")";
      EXPECT_NE(record.find(line + "\n"), std::string::npos) << line << "\n" << record;
    }
  }
  Sandbox box_;
};

TEST_P(UnattendedRefusal, EachBoxNamesItsFolderAndClosesByItself) {
  const RefusalCase& refusal = GetParam();
  const std::string source = box_.Path(refusal.source);
  const std::string target = box_.Path(refusal.target);
  for (const std::string& folder : {source, target}) {
    if (folder.find("missing") == std::string::npos) MakeFolders(folder);
  }
  WriteTextFile(box_.Path("Plivex.ini"), SettingsText(0, 0, 1, source, target));
  std::vector<std::string> texts;
  for (const auto& [text, folders] : refusal.messages) {
    std::string named = folders;
    for (size_t at; (at = named.find("SOURCE")) != std::string::npos;) named.replace(at, 6, source);
    for (size_t at; (at = named.find("TARGET")) != std::string::npos;) named.replace(at, 6, target);
    texts.push_back(std::string(text) + "\r\n\r\n" + named);
  }
  PlivexProcess plivex;
  ASSERT_TRUE(plivex.Start(PlivexProcess::InstallExe(box_.Path("")), "x"));
  ExpectBoxesClosingByThemselves(plivex, texts);
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, UnattendedRefusal,
    testing::Values(
        RefusalCase{
            "TargetUnplugged", "source\\", "missing disk\\", {{kTargetMissingMessage, "TARGET"}}},
        RefusalCase{"BothMissing",
                    "missing source\\",
                    "missing target\\",
                    {{kSourceMissingMessage, "SOURCE"}, {kTargetMissingMessage, "TARGET"}}},
        RefusalCase{"Overlapping",
                    "data\\",
                    "data\\backup\\",
                    {{kFoldersOverlapMessage, "SOURCE and TARGET"}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A scheduled run while the window is open is told so, and ends by itself too.
TEST_F(UnattendedRefusal, AnotherInstanceRunning) {
  const std::string exe = PlivexProcess::InstallExe(box_.Path(""));
  PlivexProcess first;
  ASSERT_TRUE(first.Start(exe));
  const HWND window = first.WaitForVisibleWindow();
  ASSERT_NE(window, nullptr);
  PlivexProcess scheduled;
  ASSERT_TRUE(scheduled.Start(exe, "x"));
  ExpectBoxesClosingByThemselves(scheduled, {kAlreadyRunningMessage});
  EXPECT_TRUE(first.Running());
  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(first.WaitForExit(code));
}

class AcceptedAutomaticRun : public testing::Test {
 protected:
  void Start(int autoExit, int minimize = 0) {
    source_ = box_.Path("source\\");
    target_ = box_.Path("target\\");
    MakeFolders(source_ + "sub");
    MakeFolders(target_);
    WriteTextFile(source_ + "sub\\file.txt", "contents");
    WriteTextFile(box_.Path("Plivex.ini"),
                  SettingsText(0, minimize, autoExit, source_, target_) + "[Other]\r\nKeep=me\r\n");
    ASSERT_TRUE(plivex_.Start(PlivexProcess::InstallExe(box_.Path("")), "x"));
  }

  Sandbox box_;
  PlivexProcess plivex_;
  std::string source_, target_;
};

TEST_F(AcceptedAutomaticRun, AutoExitCopiesSavesAndEndsWithZero) {
  Start(1);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(ReadTextFile(target_ + "sub\\file.txt"), "contents");
  const std::string ini = box_.Path("Plivex.ini");
  // A save sets the five keys and keeps every other line as it was.
  EXPECT_NE(ReadTextFile(ini).find("[Other]\r\nKeep=me\r\n"), std::string::npos);
  EXPECT_EQ(ProfileValue(ini, "Auto Exit"), "1");
  EXPECT_EQ(ProfileValue(ini, "Source Folder"), source_);
  EXPECT_EQ(ProfileValue(ini, "Target Folder"), target_);
}

TEST_F(AcceptedAutomaticRun, WithoutAutoExitTheWindowStaysOpenAndIdle) {
  Start(0);
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    window = plivex_.MainWindow();
    return window && IsWindowVisible(window) && WindowText(window) == "Plivex" &&
           FileExists(target_ + "sub\\file.txt") && IsWindowEnabled(GetDlgItem(window, 16));
  }));
  EXPECT_TRUE(plivex_.Running());
  EXPECT_FALSE(IsIconic(window));
  PostMessageA(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(plivex_.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

TEST_F(AcceptedAutomaticRun, MinimizeOnUseShowsTheWindowMinimizedAndLeavesItSo) {
  Start(0, 1);
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    window = plivex_.MainWindow();
    return window && WindowText(window) == "Plivex" && FileExists(target_ + "sub\\file.txt") &&
           IsWindowEnabled(GetDlgItem(window, 16));
  }));
  EXPECT_TRUE(IsIconic(window));
  EXPECT_TRUE(IsWindowVisible(window));
}

// Nobody answers an automatic run: deletes that would take most of the target are kept, with the
// exit status and the record telling so, until the run is started with --confirm-deletes.
TEST(AutomaticRunDeletes, MostOfTheTargetGoesOnlyWithConfirmDeletes) {
  Sandbox box;
  const std::string source = box.Path("source\\");
  const std::string target = box.Path("target\\");
  MakeFolders(source);
  MakeFolders(target);
  WriteTextFile(source + "only.txt", "only");
  for (int i = 10; i < 34; ++i) WriteTextFile(target + "old" + std::to_string(i) + ".txt", "old");
  WriteTextFile(box.Path("Plivex.ini"), SettingsText(1, 0, 1, source, target));
  const std::string exe = PlivexProcess::InstallExe(box.Path(""));
  const struct {
    const char* arguments;
    DWORD status;
    int oldLeft;
  } runs[] = {
      {"x", 1, 24},
      {"x --confirm-deletes-not", 1, 24},
      {"x --confirm-deletes", 0, 0},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.arguments);
    PlivexProcess plivex;
    ASSERT_TRUE(plivex.Start(exe, run.arguments));
    DWORD code = 99;
    ASSERT_TRUE(plivex.WaitForExit(code, 60000));
    EXPECT_EQ(code, run.status);
    int left = 0;
    for (int i = 10; i < 34; ++i) left += FileExists(target + "old" + std::to_string(i) + ".txt");
    EXPECT_EQ(left, run.oldLeft);
    EXPECT_EQ(ReadTextFile(target + "only.txt"), "only") << "copies go ahead either way";
    const std::string record = ReadTextFile(box.Path("Plivex.log"));
    EXPECT_EQ(record.find("Entries deleted: " + std::to_string(24 - run.oldLeft) + "\n") !=
                  std::string::npos,
              true)
        << record;
  }
}

}  // namespace
