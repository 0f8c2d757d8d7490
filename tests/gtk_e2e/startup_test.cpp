#include <gtest/gtest.h>

#include "gtk_e2e/e2e_fixture.h"
#include "job/messages.h"

using GtkAutomaticRunTest = GtkE2eTest;

TEST_F(GtkAutomaticRunTest, AutoExitCopiesSavesAndEnds) {
  ConfigureFolders(0, 0, 1);
  box_.WriteFile("src/a.txt", "alpha");
  const std::string handWritten = "; by hand\n[Other]\nkept=yes\n";
  box_.WriteFile("Plivex.ini", box_.ReadFile("Plivex.ini") + handWritten);
  pid_ = box_.Start({"X"}, x_.name());
  EXPECT_EQ(box_.WaitForExit(pid_), 0) << box_.Output();
  EXPECT_EQ(box_.ReadFile("dst/a.txt"), "alpha");
  // The end of the job saved the five keys and left the rest of the file as it was.
  const auto settings = Settings();
  EXPECT_EQ(settings.size(), 6u);
  EXPECT_EQ(settings.at("kept"), "yes");
  const std::string saved = box_.ReadFile("Plivex.ini");
  EXPECT_EQ(saved.substr(saved.size() - handWritten.size()), handWritten);
  EXPECT_EQ(settings.at("Auto Exit"), "1");
  EXPECT_EQ(settings.at("Source Folder"), Source());
}

TEST_F(GtkAutomaticRunTest, RefusedRunShowsItsMessageAndEndsWithoutSaving) {
  box_.MakeFolder("src");
  box_.WriteSettings(Source(), box_.Path("missing/"), 1, 0, 1);
  const std::string before = box_.ReadFile("Plivex.ini") + "; untouched\n";
  box_.WriteFile("Plivex.ini", before);
  pid_ = box_.Start({"x"}, x_.name());
  Answer(kTargetMissingMessage, "Return");
  EXPECT_EQ(box_.WaitForExit(pid_), 3) << box_.Output();
  EXPECT_EQ(box_.ReadFile("Plivex.ini"), before);
}

using GtkGatedAutomaticRunTest = GtkGatedJobTest;

// Held at its first copy, the run shows its window minimised; afterwards it stays open and idle.
TEST_F(GtkGatedAutomaticRunTest, WithoutAutoExitTheWindowStaysIdleAndMinimised) {
  ConfigureFolders(0, 1, 0);
  box_.WriteFile("src/a.txt", "alpha");
  pid_ = box_.Start({"x"}, x_.name());
  ASSERT_TRUE(JobIsHeld()) << box_.Output();
  const Window window = x_.WaitForWindow(pid_, "Plivex: Working...", false);
  ASSERT_NE(window, 0u) << box_.Output();
  EXPECT_TRUE(x_.AsksIconic(window) || x_.AskedToIconify(window))
      << "shown without asking to be minimised";
  OpenGate();
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return x_.HasUrgencyHint(window); }));
  EXPECT_EQ(x_.Title(window), "Plivex");
  EXPECT_EQ(box_.ReadFile("dst/a.txt"), "alpha");
  EXPECT_EQ(box_.WaitForExit(pid_, 0.2), -1) << "the program ended without Auto Exit";
  CloseAndExpectExit(window);
}

// No thread for the job (the system out of them): the run did not happen, and says so by its
// status; nobody is there to read a message.
TEST_F(GtkAutomaticRunTest, AWorkerThatCannotStartEndsTheRunWithThree) {
  ConfigureFolders(0, 0, 1);
  box_.WriteFile("src/a.txt", "alpha");
  setenv("LD_PRELOAD", PLIVEX_COPY_GATE, 1);
  setenv("PLIVEX_TEST_NO_THREADS", "1", 1);
  pid_ = box_.Start({"x"}, x_.name());
  unsetenv("LD_PRELOAD");
  unsetenv("PLIVEX_TEST_NO_THREADS");
  EXPECT_EQ(box_.WaitForExit(pid_), 3) << box_.Output();
  EXPECT_FALSE(box_.Exists("dst/a.txt"));
}
