// The live line of a headless run on a terminal, and its absence anywhere else.
#include <regex>

#include "shell/headless_run.h"
#include "shell/progress_line_posix.h"

namespace {

// The run is held at its first copy (the preloaded gate) for as long as the test looks.
class ProgressLineTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(run.temp.Path("source/album/2024"));
    WriteFileText(run.temp.Path("source/album/2024/photo.jpg"), std::string(1 << 20, 'p'));
    WriteFileText(run.SettingsPath(),
                  run.Settings(0, 0, run.temp.Path("source/"), run.temp.Path("target/")));
    run.HoldCopies();
  }

  HeadlessRun run;
};

TEST_F(ProgressLineTest, OnATerminalOneLineIsKeptUpToDateAndClearedAtTheEnd) {
  run.terminalColumns = 40;
  run.Start({"x"});
  ASSERT_TRUE(run.WaitAtCopyGate()) << "the job never reached its copy";
  // Held at the copy in album/2024: the line comes within a few ticks and names the folder the
  // job finished last, "album", cut to the 39 columns.
  run.ReadErrorOutput(5000, ", in a");
  EXPECT_NE(run.errorOutput.find("\rPlivex: "), std::string::npos) << run.errorOutput;
  run.ReleaseCopies();
  EXPECT_EQ(run.Wait(), 0);
  // Every drawing of the line is cut to the terminal's width less one column.
  const std::regex drawing("\r(Plivex: [^\r\x1b]*)\x1b\\[K");
  int drawings = 0;
  for (auto it = std::sregex_iterator(run.errorOutput.begin(), run.errorOutput.end(), drawing);
       it != std::sregex_iterator(); ++it) {
    EXPECT_LE((*it)[1].length(), 39) << (*it)[1];
    ++drawings;
  }
  EXPECT_GE(drawings, 1) << run.errorOutput;
  EXPECT_NE(run.errorOutput.find("\rPlivex: 2 checked, 0 copied (0 B), in a\x1b[K"),
            std::string::npos)
      << run.errorOutput;
  // Last, the line is wiped: the terminal is left as it was.
  ASSERT_GE(run.errorOutput.size(), 4u);
  EXPECT_EQ(run.errorOutput.substr(run.errorOutput.size() - 4), "\r\x1b[K") << run.errorOutput;
  EXPECT_EQ(fs::file_size(run.temp.Path("target/album/2024/photo.jpg")), 1u << 20);
}

TEST_F(ProgressLineTest, ThroughAPipeThereIsNone) {
  run.Start({"x"});
  ASSERT_TRUE(run.WaitAtCopyGate()) << "the job never reached its copy";
  // Long enough for several ticks of a line, were there one.
  run.ReadErrorOutput(1000, "Plivex");
  run.ReleaseCopies();
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.errorOutput, "");
}

TEST(ProgressText, IsCutToTheColumnsNeverInsideACharacter) {
  EXPECT_EQ(ProgressText(12345, 120, 3u << 20, "Photos/2024", 80),
            "Plivex: 12345 checked, 120 copied (3.0 MiB), in Photos/2024");
  EXPECT_EQ(ProgressText(1, 0, 10, "", 80), "Plivex: 1 checked, 0 copied (10 B)");
  // "Fotos/Måns" holds a two-byte character: 50 columns end inside the folder, after it.
  const std::string full = ProgressText(7, 1, 0, "Fotos/M\xC3\xA5ns", 80);
  EXPECT_EQ(full, "Plivex: 7 checked, 1 copied (0 B), in Fotos/M\xC3\xA5ns");
  EXPECT_EQ(ProgressText(7, 1, 0, "Fotos/M\xC3\xA5ns", 46),
            "Plivex: 7 checked, 1 copied (0 B), in Fotos/M\xC3\xA5");
  EXPECT_EQ(ProgressText(7, 1, 0, "Fotos/M\xC3\xA5ns", 45),
            "Plivex: 7 checked, 1 copied (0 B), in Fotos/M");
  EXPECT_EQ(ProgressText(7, 1, 0, "", 6), "Plivex");
  // A folder's name steers no terminal.
  EXPECT_EQ(ProgressText(1, 0, 0, "a\x1b[2J\nb", 80),
            "Plivex: 1 checked, 0 copied (0 B), in a\\x1b[2J\\nb");
}

}  // namespace
