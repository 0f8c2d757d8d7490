/*
 * End-to-end tests of the copy job, driven through the program's X11 window. Each test writes
 * settings and folders into the sandbox, starts the window, and sends clicks and keys through x_.
 * It then polls the title, the urgency hint, pixel colours and the target tree until they reach
 * the expected state. The gated tests check the working state after JobIsHeld and call OpenGate to
 * let the job finish. Every test ends with CloseAndExpectExit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtk_e2e/e2e_fixture.h"
#include "job/messages.h"

using GtkJobTest = GtkE2eTest;

namespace {

// The expected ListTree result for the tree MakeSourceTree builds: folders and files together,
// sorted, relative to the target root. Any extra or missing entry fails the comparison.
const std::vector<std::string> kSourceTree = {"a.txt", "sub", "sub/b.txt", "sub/deep",
                                              "sub/deep/c.txt"};

// MakeFolder creates the deepest folder with all its parents first, so each WriteFile below finds
// its folder present.
void MakeSourceTree(PlivexSandbox& box) {
  box.MakeFolder("src/sub/deep");
  box.WriteFile("src/a.txt", "alpha");
  box.WriteFile("src/sub/b.txt", "bravo");
  box.WriteFile("src/sub/deep/c.txt", "charlie");
}

}  // namespace

TEST_F(GtkJobTest, RunButtonCopiesTreePrunesAndFlashes) {
  ConfigureFolders(1, 0, 0);
  MakeSourceTree(box_);
  // This file is not in kSourceTree, so equality at the end proves pruning as well as copying.
  box_.WriteFile("dst/stale.txt", "gone");
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Click(window, kRunButtonX, kRunButtonY);
  // Polled because the copy runs after the click returns; the failure message gives only the size
  // since a vector cannot be streamed.
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return box_.ListTree("dst") == kSourceTree; }))
      << "target holds " << box_.ListTree("dst").size() << " entries";
  EXPECT_EQ(box_.ReadFile("dst/sub/deep/c.txt"), "charlie");
  // The hint appears once the job ends, and the title has fallen back to the idle "Plivex".
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.HasUrgencyHint(window); }));
  EXPECT_EQ(x_.Title(window), "Plivex");
  // Coming back to the window ends the hint.
  x_.Key(window, "shift");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.HasUrgencyHint(window); }));
  CloseAndExpectExit(window);
}

TEST_F(GtkJobTest, RefusedConfigurationsShowTheirMessagesInOrder) {
  const struct {
    const char* name;
    std::string source, target;
    std::vector<std::string> messages;
  } cases[] = {
      {"both missing",
       box_.Path("nowhere/"),
       box_.Path("nothing/"),
       {kSourceMissingMessage, kTargetMissingMessage}},
      {"both empty", "", "", {kSourceMissingMessage, kTargetMissingMessage}},
      {"target inside source",
       box_.Path("src/"),
       box_.Path("src/inner/"),
       {kFoldersOverlapMessage}},
  };
  // Made once for all cases; it must still be empty after each case, showing no job wrote into it.
  box_.MakeFolder("src/inner");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    box_.WriteSettings(c.source, c.target, 0, 0, 0);
    const Window window = StartWindow();
    ASSERT_NE(window, 0u);
    x_.Key(window, "alt+p");
    // The messages must come in the listed order, each dismissed with Return before the next is
    // awaited.
    for (const std::string& message : c.messages) Answer(message, "Return");
    // No further message, and no job: the window stays idle.
    EXPECT_EQ(x_.WindowsOf(pid_).size(), 1u);
    EXPECT_EQ(x_.Title(window), "Plivex");
    EXPECT_TRUE(box_.ListTree("src/inner").empty());
    CloseAndExpectExit(window);
  }
}

TEST_F(GtkGatedJobTest, WorkingStateGreysControlsUntilTheJobEnds) {
  ConfigureFolders();
  MakeLargeFile("src/big.bin");
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  // Waiting for dark text first makes the later grey check show a change rather than a window that
  // was still drawing.
  ASSERT_TRUE(XDisplay::WaitUntil([&] { return AllDark(window, AllTexts()); }));
  x_.Key(window, "alt+p");
  ASSERT_TRUE(JobIsHeld()) << box_.Output();
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.Title(window) == "Plivex: Working..."; }));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return AllGrey(window, AllTexts()); }))
      << "controls and labels are not all grey while working";
  EXPECT_FALSE(x_.HasUrgencyHint(window));
  // Disabled controls ignore their access keys, and the panels ignore the mouse.
  x_.Key(window, "alt+s");
  x_.MoveMouse(window, 100, 20);
  x_.Click(window, 100, 20);
  EXPECT_FALSE(ShowsPointerCursor());
  EXPECT_EQ(x_.WindowsOf(pid_).size(), 1u);
  EXPECT_FALSE(box_.Exists("opened.txt"));

  OpenGate();
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.Title(window) == "Plivex"; }));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return AllDark(window, AllTexts()); }));
  EXPECT_TRUE(x_.HasUrgencyHint(window));
  x_.MoveMouse(window, 100, 21);
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return ShowsPointerCursor(); }, 5));
  EXPECT_EQ(box_.ListTree("dst"), std::vector<std::string>{"big.bin"});
  // Full contents are compared, so a truncated copy fails.
  EXPECT_TRUE(box_.ReadFile("dst/big.bin") == box_.ReadFile("src/big.bin")) << "a whole copy";
  CloseAndExpectExit(window);
}

// In a dark theme the folder paths are drawn in its light text colour while idle and in its
// insensitive colour while working: never black on the dark background.
TEST_F(GtkGatedJobTest, FolderPathsFollowADarkTheme) {
  ConfigureFolders();
  MakeLargeFile("src/big.bin");
  setenv("GTK_THEME", "Adwaita:dark", 1);
  const Window window = StartWindow();
  unsetenv("GTK_THEME");
  ASSERT_NE(window, 0u);
  // Inside the panel's frame, beside its label: the theme's window background.
  ASSERT_LT(x_.Pixel(window, 8, 20) & 0xFF, 0x60u) << "the dark theme is not in use";
  const ClientBox& b = kSourceLabelText;
  int idle = -1;
  EXPECT_TRUE(XDisplay::WaitUntil(
      [&] {
        idle = x_.Lightest(window, b.x, b.y, b.width, b.height);
        // 0xD0 or more is the theme's light text while idle.
        return idle >= 0xD0;
      },
      5))
      << "lightest pixel of the path while idle: " << idle;
  x_.Key(window, "alt+p");
  ASSERT_TRUE(JobIsHeld()) << box_.Output();
  int working = -1;
  EXPECT_TRUE(XDisplay::WaitUntil(
      [&] {
        working = x_.Lightest(window, b.x, b.y, b.width, b.height);
        // Between 0x70 and 0xC0 is the insensitive colour: dimmer than idle text, yet never near
        // black.
        return working >= 0x70 && working < 0xC0;
      },
      5))
      << "lightest pixel of the path while working: " << working;
  OpenGate();
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.Title(window) == "Plivex"; }));
  EXPECT_TRUE(XDisplay::WaitUntil(
      [&] { return x_.Lightest(window, b.x, b.y, b.width, b.height) >= 0xD0; }, 5));
  CloseAndExpectExit(window);
}

TEST_F(GtkGatedJobTest, CloseDuringJobAsksThenStopsWithoutPartialFile) {
  ConfigureFolders();
  MakeLargeFile("src/big.bin");
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Key(window, "alt+c");  // an option changed before the run, to be found in the saved file
  x_.Key(window, "alt+p");
  ASSERT_TRUE(JobIsHeld()) << box_.Output();

  const std::string question = kCancelJobQuestion;
  x_.RequestClose(window);
  Answer(question, "Return");  // No is the default
  EXPECT_TRUE(x_.IsMapped(window));
  EXPECT_EQ(x_.Title(window), "Plivex: Working...");
  // -1 after 0.2 seconds means the process is still running.
  EXPECT_EQ(box_.WaitForExit(pid_, 0.2), -1) << "the program ended after No";

  x_.RequestClose(window);
  Answer(question, "alt+y");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(window); }))
      << "the window stays visible after Yes";
  // A further close request while the stop is under way changes nothing.
  x_.RequestClose(window);
  // Released only after the stop was requested, so the job is stopped mid-file and the program
  // then exits with 0.
  OpenGate();
  EXPECT_EQ(box_.WaitForExit(pid_), 0) << box_.Output();
  EXPECT_EQ(x_.FindWindow(pid_, "Plivex", true), 0u);
  // The streamed message, which indexes [0], is only evaluated when the expectation fails, that is
  // when the tree is not empty.
  EXPECT_TRUE(box_.ListTree("dst").empty()) << "left in the target: " << box_.ListTree("dst")[0];
  // The option toggled before the run is saved even though the program ended by stopping a job.
  EXPECT_EQ(Settings().at("Synchronize Target"), "1");
}
