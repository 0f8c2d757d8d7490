#include <gtest/gtest.h>
#include <signal.h>

#include "gtk_e2e/e2e_fixture.h"
#include "job/messages.h"

using GtkWindowTest = GtkE2eTest;

TEST_F(GtkWindowTest, FixedSizeCentredWithFramedPanels) {
  // A path far longer than its panel must not widen the window.
  const std::string longName = "a folder with a name much longer than the panel can show";
  box_.MakeFolder("src");
  box_.MakeFolder(longName);
  box_.WriteSettings(Source(), box_.Path(longName + "/"), 0, 0, 0);
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  EXPECT_EQ(x_.Title(window), "Plivex");
  int x, y, width, height;
  x_.Geometry(window, x, y, width, height);
  EXPECT_EQ(width, 244);
  EXPECT_EQ(height, 150);
  EXPECT_EQ(x, (1024 - 244) / 2);
  EXPECT_EQ(y, (768 - 150) / 2);
  const std::vector<std::string> icons = {"16x16", "32x32", "48x48", "96x96"};
  EXPECT_EQ(x_.IconSizes(window), icons);
  int minWidth, minHeight, maxWidth, maxHeight;
  x_.SizeHints(window, minWidth, minHeight, maxWidth, maxHeight);
  EXPECT_EQ(minWidth, 244) << "the window can be resized";
  EXPECT_EQ(maxWidth, 244) << "the window can be resized";
  EXPECT_EQ(minHeight, 150) << "the window can be resized";
  EXPECT_EQ(maxHeight, 150) << "the window can be resized";

  // Frame corners in the shadow grey; just outside the right and bottom edges is background.
  const struct {
    int x, y;
    bool frame;
  } points[] = {{6, 8, true},   {167, 8, true},  {6, 29, true},    {167, 29, true},
                {6, 38, true},  {167, 59, true}, {168, 29, false}, {167, 30, false},
                {5, 20, false}, {168, 59, false}};
  for (const auto& p : points) {
    EXPECT_EQ(x_.Pixel(window, p.x, p.y) == 0xA0A0A0, p.frame) << " at " << p.x << ',' << p.y;
  }
  // The loaded folder is written in its label, in black while idle.
  std::vector<ClientBox> texts = {kSourceLabelText};
  texts.insert(texts.end(), std::begin(kButtonCaptions), std::end(kButtonCaptions));
  texts.insert(texts.end(), std::begin(kCheckCaptions), std::end(kCheckCaptions));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return AllDark(window, texts); }));
  CloseAndExpectExit(window);
}

// Tab walks the controls in creation order (check boxes first, then the buttons from the top),
// the access keys toggle their boxes, and closing saves what the boxes show.
TEST_F(GtkWindowTest, KeyboardTogglesBoxesAndCloseSavesThem) {
  ConfigureFolders();
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Key(window, "Tab space");  // Synchronize Target, the first control
  EXPECT_TRUE(ShowsChecked(window, 0, true));
  x_.Key(window, "alt+u");  // Minimize On Use, by its access key, which also takes the focus
  EXPECT_TRUE(ShowsChecked(window, 1, true));
  x_.Key(window, "Tab space");  // Auto Exit
  EXPECT_TRUE(ShowsChecked(window, 2, true));
  x_.Key(window, "alt+a");  // and off again
  EXPECT_TRUE(ShowsChecked(window, 2, false));
  x_.Key(window, "alt+a");
  EXPECT_TRUE(ShowsChecked(window, 2, true));
  EXPECT_TRUE(ShowsChecked(window, 1, true));
  CloseAndExpectExit(window);
  const auto settings = Settings();
  EXPECT_EQ(settings.at("Synchronize Target"), "1");
  EXPECT_EQ(settings.at("Minimize On Use"), "1");
  EXPECT_EQ(settings.at("Auto Exit"), "1");
  EXPECT_EQ(settings.at("Source Folder"), Source());
  EXPECT_EQ(settings.at("Target Folder"), Target());
}

// A logout or a shutdown (SIGTERM, SIGHUP) or a display that goes away while the window is open
// saves what the user changed, as closing the window does: the scheduled run that night finds
// the folder chosen last.
TEST_F(GtkWindowTest, TheEndOfTheSessionSavesAsACloseDoes) {
  const struct {
    const char* name;
    int signal;  // 0: the display goes away
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"the display lost", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigureFolders();
    box_.MakeFolder("elsewhere");
    const Window window = StartWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(ChooseTargetFolder(window, box_.Path("elsewhere")));
    x_.Key(window, "alt+c");
    ASSERT_TRUE(ShowsChecked(window, 0, true));
    if (c.signal != 0) {
      ASSERT_EQ(kill(pid_, c.signal), 0);
    } else {
      x_.KillClient(window);
    }
    EXPECT_EQ(box_.WaitForExit(pid_), 0) << box_.Output();
    const auto settings = Settings();
    EXPECT_EQ(settings.at("Target Folder"), box_.Path("elsewhere") + "/");
    EXPECT_EQ(settings.at("Synchronize Target"), "1");
  }
}

// The window opens with no control focused. Enter presses a focused push button, as the Windows
// dialog manager does; on a check box it does nothing (a stray Enter must never turn on
// Synchronize Target), and Esc does nothing anywhere.
TEST_F(GtkWindowTest, EnterPressesAFocusedButtonOnlyAndEscapeDoesNothing) {
  ConfigureFolders();
  box_.WriteFile("src/a.txt", "alpha");
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Key(window, "space Return KP_Enter Escape");
  for (int box = 0; box < 3; ++box) x_.Key(window, "Tab Return KP_Enter Escape");
  for (int button = 0; button < 4; ++button) x_.Key(window, "Tab Escape");
  // Handled in order: once this box shows, every key before it has been.
  x_.Key(window, "alt+u");
  EXPECT_TRUE(ShowsChecked(window, 1, true));
  EXPECT_TRUE(ShowsChecked(window, 0, false));
  EXPECT_TRUE(ShowsChecked(window, 2, false));
  EXPECT_EQ(x_.WindowsOf(pid_).size(), 1u) << "a dialog opened";
  EXPECT_TRUE(box_.ListTree("dst").empty()) << "a job ran";

  // The access key took the focus to Minimize On Use: five Tabs on is the "Plivex" button.
  x_.Key(window, "Tab Tab Tab Tab Tab Return");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return box_.Exists("dst/a.txt"); })) << "no job ran";
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.Title(window) == "Plivex"; }));
  CloseAndExpectExit(window);
  EXPECT_EQ(Settings().at("Synchronize Target"), "0");
}

TEST_F(GtkWindowTest, SecondInstanceIsTurnedAwayAndTheFirstGoesOn) {
  ConfigureFolders();
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  const pid_t first = pid_;

  pid_ = box_.Start({}, x_.name());
  const Window dialog = x_.WaitForWindow(pid_, "Plivex", true);
  ASSERT_NE(dialog, 0u) << box_.Output();
  EXPECT_TRUE(x_.WindowsOf(pid_).size() == 1) << "the second instance showed a window of its own";
  Answer(std::string(kAlreadyRunningMessage) + "\r\n\r\n(the Plivex window)", "Return");
  EXPECT_EQ(box_.WaitForExit(pid_), 3) << "the job of a second instance does not run";

  // A scheduled run with the same settings file and a bare environment (cron, "env -i": no
  // display, no runtime folder, no home) meets the same lock; the message names its holder.
  const pid_t headless = box_.Start({"x"}, "", 1);
  EXPECT_EQ(box_.WaitForExit(headless), 3);
  EXPECT_NE(box_.Output().find(std::string("Plivex: ") + kAlreadyRunningMessage +
                               " (the Plivex window)\n"),
            std::string::npos)
      << box_.Output();

  EXPECT_TRUE(x_.IsMapped(window));
  pid_ = first;
  CloseAndExpectExit(window);
}
