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

#include "job/temp_folder.h"
#include "shell/headless_view.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A copy of the built program under another file name: the settings file is still Plivex.ini
// beside it.
class HeadlessRun {
 public:
  HeadlessRun() {
    fs::copy_file(PLIVEX_EXE, temp.Join("backup-tool"));
    fs::create_directory(temp.Join("source"));
    fs::create_directory(temp.Join("target"));
  }
  ~HeadlessRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string Settings(int sync, int autoExit, const std::string& source,
                       const std::string& target) {
    return "[Profile]\nSynchronize Target=" + std::to_string(sync) +
           "\nMinimize On Use=0\nAuto Exit=" + std::to_string(autoExit) +
           "\nSource Folder=" + source + "\nTarget Folder=" + target + "\n";
  }
  std::string SettingsPath() const { return temp.Join("Plivex.ini"); }

  // Starts the program without a display, its stderr into a pipe.
  void Start(const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
          text.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
        continue;
      }
      environment.push_back(text);
    }
    // Its own folder for the single-instance lock, so tests running side by side do not meet.
    environment.push_back("XDG_RUNTIME_DIR=" + temp.Path());
    std::vector<std::string> argv = {temp.Join("backup-tool")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers, envPointers;
    for (std::string& a : argv) argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    for (std::string& e : environment) envPointers.push_back(e.data());
    envPointers.push_back(nullptr);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      dup2(pipeEnds[1], 2);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      execve(argvPointers[0], argvPointers.data(), envPointers.data());
      _exit(127);
    }
    close(pipeEnds[1]);
    stderrPipe_ = pipeEnds[0];
  }

  // Waits (generously) for the end; the exit code, or -1 when it did not exit normally in time.
  int Wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
    char buffer[4096];
    ssize_t got;
    while ((got = read(stderrPipe_, buffer, sizeof buffer)) > 0) {
      errorOutput.append(buffer, static_cast<size_t>(got));
    }
    close(stderrPipe_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int Run(const std::vector<std::string>& arguments) {
    Start(arguments);
    return Wait();
  }

  pid_t Pid() const { return pid_; }

  TempFolder temp;
  std::string errorOutput;

 private:
  pid_t pid_ = -1;
  int stderrPipe_ = -1;
};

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
  EXPECT_EQ(run.errorOutput,
            "Plivex: Source folder does not exist...\n\nPlease configure application first\n"
            "Plivex: Target folder does not exist...\n\nPlease configure application first\n");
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
