#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "gtk_e2e/e2e_fixture.h"
#include "job/messages.h"

using GtkPanelsTest = GtkE2eTest;

TEST_F(GtkPanelsTest, ClickOpensTheFolderAsOneArgument) {
  box_.MakeFolder("my src; $(touch pwned)");
  box_.MakeFolder("dst");
  const std::string source = box_.Path("my src; $(touch pwned)/");
  box_.WriteSettings(source, Target(), 0, 0, 0);
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Click(window, 6, 8);  // the frame's top left corner belongs to the panel
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return box_.Exists("opened.txt"); }));
  EXPECT_EQ(box_.ReadFile("opened.txt"), source + "\n");
  EXPECT_FALSE(box_.Exists("pwned"));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.AskedToIconify(window); }))
      << "the window was not minimised before the folder opened";
  CloseAndExpectExit(window);
}

// Without a working opener the window does not stay minimised with nothing open: it comes back
// and says why.
TEST_F(GtkPanelsTest, MissingOrFailingOpenerIsExplained) {
  ConfigureFolders();
  const struct {
    const char* name;
    const char* opener;  // null: none on the search path at all
  } cases[] = {
      {"the opener fails", "#!/bin/sh\nexit 4\n"},
      {"no opener", nullptr},
  };
  const std::string path = getenv("PATH") ? getenv("PATH") : "/usr/bin";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.opener) {
      box_.WriteFile("bin/xdg-open", c.opener);
    } else {
      unlink(box_.Path("bin/xdg-open").c_str());
      // Only for the program: the test itself still needs its tools.
      setenv("PATH", box_.Path("run").c_str(), 1);
    }
    const Window window = StartWindow();
    setenv("PATH", path.c_str(), 1);
    ASSERT_NE(window, 0u);
    x_.Click(window, 100, 20);
    Answer(kFileManagerFailedMessage, "Return");
    EXPECT_TRUE(x_.IsMapped(window));
    CloseAndExpectExit(window);
  }
}

TEST_F(GtkPanelsTest, PointerCursorOnlyOverThePanels) {
  ConfigureFolders();
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  const struct {
    int x, y;
    bool pointer;
  } points[] = {{6, 8, true},     {100, 50, true}, {168, 20, false},
                {100, 34, false}, {167, 59, true}, {100, 140, false}};
  for (const auto& p : points) {
    x_.MoveMouse(window, p.x, p.y);
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return ShowsPointerCursor() == p.pointer; }, 2))
        << " at " << p.x << ',' << p.y << ": " << x_.CursorName();
  }
  CloseAndExpectExit(window);
}

TEST_F(GtkPanelsTest, MissingFolderIsExplainedAndNothingOpens) {
  box_.MakeFolder("src");
  box_.WriteSettings(Source(), box_.Path("gone/"), 0, 0, 0);
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Click(window, 100, 50);  // target panel
  Answer(kFolderMissingMessage, "Return");
  x_.Click(window, 168, 50);  // just right of the target panel: nothing
  x_.Click(window, 100, 34);  // between the panels: nothing
  EXPECT_EQ(x_.WindowsOf(pid_).size(), 1u);
  EXPECT_FALSE(box_.Exists("opened.txt"));
  EXPECT_FALSE(x_.AskedToIconify(window));
  CloseAndExpectExit(window);
}

// Alt+P then Alt+S typed ahead: the job is accepted before its worker shows the working state, and
// from that moment on neither the choosers nor the panels may act.
TEST_F(GtkGatedJobTest, FoldersAndPanelsRefuseFromTheStartOfAJob) {
  ConfigureFolders();
  box_.WriteFile("src/a.txt", "alpha");
  HoldWorkerStart();
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Key(window, "alt+p");
  ASSERT_TRUE(WorkerStartIsHeld()) << box_.Output();
  EXPECT_EQ(x_.Title(window), "Plivex") << "the worker's first step came before the test";
  // Left alone after the key, as a user who typed ahead would: a chooser shows within a second.
  x_.Key(window, "alt+s");
  EXPECT_EQ(x_.WaitForWindow(pid_, "Choose source folder", true, 3), 0u)
      << "a chooser opened during the job";
  x_.MoveMouse(window, 100, 50);  // target panel
  x_.Click(window, 100, 20);      // source panel
  // The boxes still act until the worker's first step; once this one shows, every event before
  // it has been handled.
  x_.Key(window, "alt+u");
  EXPECT_TRUE(ShowsChecked(window, 1, true));
  EXPECT_FALSE(ShowsPointerCursor());
  EXPECT_FALSE(XDisplay::WaitUntil([&] { return box_.Exists("opened.txt"); }, 1))
      << "a panel opened its folder during the job";
  EXPECT_EQ(x_.WindowsOf(pid_).size(), 1u);

  OpenStartGate();
  OpenGate();
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return box_.Exists("dst/a.txt"); }));
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.Title(window) == "Plivex"; }));
  CloseAndExpectExit(window);
  EXPECT_EQ(Settings().at("Source Folder"), Source());
  EXPECT_EQ(Settings().at("Target Folder"), Target());
}

TEST_F(GtkPanelsTest, ChooserHasItsTitleAndCancelKeepsTheFolder) {
  ConfigureFolders();
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  const struct {
    const char* keys;
    const char* title;
  } choosers[] = {{"alt+s", "Choose source folder"}, {"alt+t", "Choose target folder"}};
  for (const auto& chooser : choosers) {
    x_.Key(window, chooser.keys);
    const Window dialog = x_.WaitForWindow(pid_, chooser.title, true);
    ASSERT_NE(dialog, 0u) << chooser.title;
    x_.Key(dialog, "Escape");
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(dialog); }));
  }
  CloseAndExpectExit(window);
  EXPECT_EQ(Settings().at("Source Folder"), Source());
  EXPECT_EQ(Settings().at("Target Folder"), Target());
}

// Selecting at once chooses the folder the chooser opened in: the configured one while it exists,
// else the home folder, never the program's own.
TEST_F(GtkPanelsTest, ChooserStartsInTheConfiguredFolderElseInTheHomeFolder) {
  box_.MakeFolder("src");
  box_.MakeFolder("home");
  box_.WriteSettings(Source(), box_.Path("unplugged/"), 0, 0, 0);
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  for (const char* keys : {"alt+s", "alt+t"}) {
    x_.Key(window, keys);
    const Window dialog = x_.WaitForWindow(
        pid_, keys == std::string("alt+s") ? "Choose source folder" : "Choose target folder", true);
    ASSERT_NE(dialog, 0u) << keys;
    x_.Key(dialog, "alt+s");  // "Select"
    EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(dialog); })) << keys;
  }
  CloseAndExpectExit(window);
  EXPECT_EQ(Settings().at("Source Folder"), Source());
  EXPECT_EQ(Settings().at("Target Folder"), box_.Path("home/"));
}

TEST_F(GtkPanelsTest, ChosenFolderGetsItsSeparatorAndIsSaved) {
  ConfigureFolders();
  box_.MakeFolder("elsewhere");
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  const std::string path = box_.Path("elsewhere");
  ASSERT_TRUE(ChooseTargetFolder(window, path));
  CloseAndExpectExit(window);
  EXPECT_EQ(Settings().at("Target Folder"), path + "/");
}

// Whether the process has the library mapped.
static bool HasLoaded(pid_t pid, const std::string& library) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

// WebKit comes with the help page's module, only once Help is pressed.
TEST_F(GtkPanelsTest, HelpPageOpensInItsOwnDialog) {
  ConfigureFolders();
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  EXPECT_FALSE(HasLoaded(pid_, "libwebkit2gtk")) << "WebKit loaded before Help was pressed";
  x_.Key(window, "alt+h");
  Window help = 0;
  XDisplay::WaitUntil([&] {
    for (Window w : x_.WindowsOf(pid_)) {
      if (w != window && x_.IsDialog(w)) help = w;
    }
    return help != 0;
  });
  ASSERT_NE(help, 0u);
  EXPECT_TRUE(HasLoaded(pid_, "plivex-help.so"));
  EXPECT_TRUE(HasLoaded(pid_, "libwebkit2gtk"));
  int x, y, width, height;
  x_.Geometry(help, x, y, width, height);
  EXPECT_EQ(width, 618);
  EXPECT_EQ(height, 462);
  // The page's own title, once WebKit has loaded it from the program's bytes.
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.Title(help).rfind("Plivex by ", 0) == 0; }))
      << "title: " << x_.Title(help);
  // The page's one link opens a new window: it goes to the browser, never into the dialog.
  x_.Key(help, "Tab Return");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return box_.Exists("opened.txt"); }, 10));
  const std::string opened = box_.ReadFile("opened.txt");
  EXPECT_EQ(opened.rfind("http", 0), 0u) << opened;
  EXPECT_EQ(opened.find('\n'), opened.size() - 1) << "not one argument: " << opened;
  EXPECT_EQ(x_.Title(help).rfind("Plivex by ", 0), 0u) << "the dialog left the page";
  x_.Key(help, "Escape");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(help); }));
  CloseAndExpectExit(window);
}
