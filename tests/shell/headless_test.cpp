#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "job/messages.h"
#include "job/temp_folder.h"
#include "shell/headless_run.h"
#include "shell/headless_view.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

TEST(HeadlessViewTest, KeepsBoxesAndLabelsAndAnswersNo) {
  HeadlessView view;
  view.SetCheck(CONTROL_AUTO_EXIT_BOX, 2);
  view.SetCheck(CONTROL_SYNC_BOX, 0);
  view.SetText(CONTROL_TARGET_LABEL, "/backup/");
  EXPECT_EQ(view.GetCheck(CONTROL_AUTO_EXIT_BOX), 1);
  EXPECT_EQ(view.GetCheck(CONTROL_SYNC_BOX), 0);
  EXPECT_EQ(view.GetText(CONTROL_TARGET_LABEL), "/backup/");
  EXPECT_EQ(view.GetText(CONTROL_SOURCE_LABEL), "");
  EXPECT_EQ(view.AskYesNo("Cancel?"), 0);
  EXPECT_EQ(HeadlessMessageText("First...\r\n\r\nSecond"), "Plivex: First...\n\nSecond\n");
  EXPECT_EQ(HeadlessMessageText("Question...Sure?"), "Plivex: Question...Sure?\n");
}

TEST(HeadlessTest, CopiesTheTreeAndLeavesTheSettingsFileAlone) {
  HeadlessRun run;
  fs::create_directory(run.temp.Join("source/sub"));
  WriteFileText(run.temp.Join("source/a.txt"), "alpha");
  WriteFileText(run.temp.Join("source/sub/b.txt"), "beta");
  WriteFileText(run.temp.Join("target/stale.txt"), "old");
  const std::string settings =
      "; by hand\r\n[profile]\r\nsynchronize target = 1\r\nSource Folder=" +
      run.temp.Join("source/") + "\r\nTarget Folder=" + run.temp.Join("target/") + "\r\n";
  WriteFileText(run.SettingsPath(), settings);
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(run.errorOutput, "");
  EXPECT_EQ(ReadFileText(run.temp.Join("target/a.txt")), "alpha");
  EXPECT_EQ(ReadFileText(run.temp.Join("target/sub/b.txt")), "beta");
  EXPECT_FALSE(fs::exists(run.temp.Join("target/stale.txt")));
  EXPECT_EQ(ReadFileText(run.SettingsPath()), settings);
}

TEST(HeadlessTest, RefusedConfigurationPrintsItsMessagesAndKeepsTheFile) {
  HeadlessRun run;
  const std::string settings =
      run.Settings(1, 1, run.temp.Join("no source/"), run.temp.Join("no target/"));
  WriteFileText(run.SettingsPath(), settings);
  EXPECT_EQ(run.Run({"X"}), 0);
  EXPECT_EQ(run.errorOutput, HeadlessMessageText(kSourceMissingMessage) +
                                 HeadlessMessageText(kTargetMissingMessage));
  EXPECT_EQ(ReadFileText(run.SettingsPath()), settings);
}

TEST(HeadlessTest, AutoExitRewritesTheSettingsFile) {
  HeadlessRun run;
  WriteFileText(run.temp.Join("source/a.txt"), "alpha");
  const std::string source = run.temp.Join("source/");
  const std::string target = run.temp.Join("target/");
  WriteFileText(run.SettingsPath(),
                "[Other]\nkey=1\n[Profile]\nAuto Exit=1\nMinimize On Use=2\n"
                "Source Folder=" +
                    source + "\nTarget Folder=" + target + "\n");
  EXPECT_EQ(run.Run({"x"}), 0);
  EXPECT_EQ(ReadFileText(run.temp.Join("target/a.txt")), "alpha");
  std::string saved;
  for (char c : ReadFileText(run.SettingsPath())) {
    if (c != '\r') saved += c;
  }
  EXPECT_EQ(saved,
            "[Profile]\nSynchronize Target=0\nMinimize On Use=1\nAuto Exit=1\n"
            "Source Folder=" +
                source + "\nTarget Folder=" + target + "\n");
}

TEST(HeadlessTest, WithoutTheArgumentXItNeedsADisplay) {
  const std::vector<std::vector<std::string>> cases = {{}, {"y"}, {"xx"}, {"-x"}};
  for (const auto& arguments : cases) {
    HeadlessRun run;
    EXPECT_EQ(run.Run(arguments), 1) << arguments.size() << " arguments";
    EXPECT_EQ(run.errorOutput,
              "Plivex: needs a display (run \"plivex x\" to back up without one)\n");
    EXPECT_FALSE(fs::exists(run.SettingsPath()));
  }
}

TEST(HeadlessTest, TermSignalStopsALongJobAndSaves) {
  HeadlessRun run;
  {
    std::ofstream big(run.temp.Join("source/big.bin"), std::ios::binary);
    std::string block(1 << 20, 'x');
    for (int i = 0; i < 256; ++i)
      big.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  for (int folder = 0; folder < 10; ++folder) {
    const std::string name = run.temp.Join("source/many" + std::to_string(folder) + "/");
    fs::create_directory(name);
    for (int file = 0; file < 100; ++file) WriteFileText(name + std::to_string(file), "small");
  }
  const std::string target = run.temp.Join("target/");
  WriteFileText(run.SettingsPath(), "[Profile]\nMinimize On Use=1\nAuto Exit=1\nSource Folder=" +
                                        run.temp.Join("source/") + "\nTarget Folder=" + target +
                                        "\n");
  run.Start({"x"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (fs::is_empty(target) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_FALSE(fs::is_empty(target)) << "the job never started copying";
  ASSERT_EQ(kill(run.Pid(), SIGTERM), 0);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.errorOutput, "");

  int copied = 0;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    const fs::path relative = fs::relative(entry.path(), target);
    const fs::path original = fs::path(run.temp.Join("source")) / relative;
    ASSERT_TRUE(fs::exists(original)) << "left behind: " << relative;
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.file_size(), fs::file_size(original)) << "partly written: " << relative;
      ++copied;
    }
  }
  EXPECT_LT(copied, 1001) << "the job was stopped, not finished";
  // Closing saves: the file is rewritten whole with the loaded options.
  EXPECT_EQ(ReadFileText(run.SettingsPath()),
            "[Profile]\nSynchronize Target=0\nMinimize On Use=1\nAuto Exit=1\nSource Folder=" +
                run.temp.Join("source/") + "\nTarget Folder=" + target + "\n");
}

}  // namespace
