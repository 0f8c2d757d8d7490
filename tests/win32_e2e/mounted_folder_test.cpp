// A folder of the source that held a volume at the last run and is now a plain folder (the volume
// taken out of it) keeps its backup, in a preview and in a run, and stays remembered while so.
#include <gtest/gtest.h>

#include <string>

#include "plivex_driver.h"

namespace {

struct MountCase {
  const char* name;
  const char* remembered;  // below the source, "" for the source itself
};

class MountedFolder : public testing::TestWithParam<MountCase> {};

int Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_P(MountedFolder, NowPlainItKeepsItsBackup) {
  Sandbox box;
  const std::string source = box.Path("source\\");
  const std::string target = box.Path("target\\");
  const std::string remembered = GetParam().remembered;
  MakeFolders(source + "media\\disk");
  // What the bare folder holds once the volume is out of it.
  WriteTextFile(source + (remembered.empty() ? "" : remembered + "\\") + "NOT-MOUNTED.txt", "bare");
  MakeFolders(target + "media\\disk");
  for (int i = 0; i < 30; ++i) WriteTextFile(target + "media\\disk\\f" + std::to_string(i), "f");
  WriteTextFile(target + "media\\gone.txt", "g");
  const std::string state = "source " + box.Path("source") + "\n" + "mount " + remembered + "\n";
  WriteTextFile(box.Path("Plivex.mounts"), state);
  WriteTextFile(box.Path("Plivex.ini"), SettingsText(1, 0, 1, source, target));
  // The preview names a folder with its final separator, as it names every folder it lists.
  const std::string where = target + (remembered.empty() ? "" : remembered);
  const std::string reason = ": not deleted, the disk mounted here is not mounted";
  const std::string keptLines[] = {"kept " + where + (remembered.empty() ? "" : "\\") + reason,
                                   "kept " + where + reason};
  const std::string exe = PlivexProcess::InstallExe(box.Path(""));

  for (int run = 0; run < 2; ++run) {
    const char* arguments = run == 0 ? "x -n" : "x";
    SCOPED_TRACE(arguments);
    PlivexProcess plivex;
    ASSERT_TRUE(plivex.Start(exe, arguments));
    DWORD code = 0;
    ASSERT_TRUE(plivex.WaitForExit(code, 60000));
    EXPECT_EQ(code, 1u) << "a run that keeps something";
    for (int i = 0; i < 30; ++i) {
      EXPECT_TRUE(FileExists(target + "media\\disk\\f" + std::to_string(i))) << i;
    }
    const std::string record = ReadTextFile(box.Path("Plivex.log"));
    EXPECT_TRUE(Contains(record, keptLines[run] + "\n")) << record;
    EXPECT_EQ(ReadTextFile(box.Path("Plivex.mounts")), state) << "still remembered";
  }
  // Beside it the backup follows the source as usual; with the source itself held, nothing goes.
  EXPECT_EQ(FileExists(target + "media\\gone.txt"), remembered.empty() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Places, MountedFolder,
                         testing::Values(MountCase{"InsideTheSource", "media\\disk"},
                                         MountCase{"TheSourceItself", ""}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

}  // namespace
