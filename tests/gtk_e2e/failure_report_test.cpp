// The end of a job that could not copy everything, as the window shows it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "gtk_e2e/e2e_fixture.h"

using GtkFailureTest = GtkE2eTest;

namespace {

// Source files whose target counterpart is an older folder: without Synchronize Target each
// folder is kept and reported.
void MakeBlockedFiles(PlivexSandbox& box, int count) {
  // Both the access and the write time of each target folder are set to 1000000000 s, well before
  // the source files written now, so the target side is the older one.
  const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  for (int i = 0; i < count; ++i) {
    // With a count of 12 the names run from f10 to f21, all two digits wide.
    const std::string name = "f" + std::to_string(10 + i);
    box.WriteFile("src/" + name, "new");
    box.MakeFolder("dst/" + name);
    utimensat(AT_FDCWD, box.Path("dst/" + name).c_str(), old, 0);
  }
  // A file with nothing in its way, which shows that the rest of the copy still goes ahead.
  box.WriteFile("src/ok.txt", "ok");
}

// A final newline adds no empty last entry, but blank lines inside the text stay as empty strings,
// which the layout checks below rely on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST_F(GtkFailureTest, AnInteractiveJobEndsWithAMessageListingTenItemsAndCountingTheRest) {
  ConfigureFolders(0, 0, 0);
  MakeBlockedFiles(box_, 12);
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Click(window, kRunButtonX, kRunButtonY);

  const Window dialog = x_.WaitForWindow(pid_, "Plivex", true);
  ASSERT_NE(dialog, 0u) << "no message after the job";
  EXPECT_EQ(x_.Title(window), "Plivex") << "the window is idle again first";
  const std::vector<std::string> lines = Lines(MessageText(dialog));
  // 17 lines make up the message: four of heading, ten listed items, "and 2 more", a blank line
  // and the record's path.
  ASSERT_EQ(lines.size(), 17u) << MessageText(dialog);
  EXPECT_EQ(lines[0], "12 items could not be copied or deleted.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "The next run tries them again.");
  EXPECT_EQ(lines[3], "");
  for (size_t i = 4; i < 14; ++i) {
    // rfind at position 0 tests only for the prefix.
    EXPECT_EQ(lines[i].rfind("kept " + Target() + "f", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(": the target has a folder where the source has a file"),
              std::string::npos)
        << lines[i];
  }
  EXPECT_EQ(lines[14], "and 2 more");
  EXPECT_EQ(lines[15], "");
  const std::string record = box_.Path("state/plivex/last-run.log");
  EXPECT_EQ(lines[16], "All of them are listed in " + record);
  // The record counts all 12 failures, though the message lists just ten.
  EXPECT_NE(box_.ReadFile("state/plivex/last-run.log").find("Items failed: 12\n"),
            std::string::npos);
  x_.Key(dialog, "Return");
  EXPECT_TRUE(XDisplay::WaitUntil([&] { return !x_.IsMapped(dialog); }));
  EXPECT_EQ(box_.ReadFile("dst/ok.txt"), "ok");
  CloseAndExpectExit(window);
}

TEST_F(GtkFailureTest, WithAutoExitNoMessageWaitsAndTheExitStatusIsOne) {
  ConfigureFolders(0, 0, 1);
  MakeBlockedFiles(box_, 1);
  const Window window = StartWindow();
  ASSERT_NE(window, 0u);
  x_.Click(window, kRunButtonX, kRunButtonY);
  // With Auto Exit no message box holds the program, and the failed item makes the exit status 1.
  EXPECT_EQ(box_.WaitForExit(pid_), 1) << box_.Output();
  EXPECT_EQ(box_.ReadFile("dst/ok.txt"), "ok");
}
