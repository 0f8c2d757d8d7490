#include <gtest/gtest.h>

#include "engine/fs.h"
#include "engine/sandbox.h"

namespace {

TEST(Fs, DeleteNeverReachesTheFolderItselfOrAbove) {
  Sandbox box;
  MakeFolder(box.Path("folder"));
  MakeFolder(box.Path("folder/sub"));
  WriteFile(box.Path("folder/sub/a.txt"), "a");
  WriteFile(box.Path("beside.txt"), "b");
  const std::vector<std::string> before = Snapshot(box.Root());
  FsFolder* folder = FsOpenRoot(box.Path("folder"));
  ASSERT_NE(folder, nullptr);
  FsFolder* sub = nullptr;
  ASSERT_EQ(FsOpenChild(folder, "sub", &sub), kFsFound);
  const std::string separator(1, box.Path("/").back());
  const std::string names[] = {"", ".", "..", ".." + separator + "..", "sub" + separator + ".."};
  for (const std::string& name : names) {
    FsDelete(sub, name);
    FsDelete(folder, name);
    EXPECT_EQ(Snapshot(box.Root()), before) << " in [" << name << ']';
  }
  FsClose(sub);
  FsClose(folder);
}

TEST(Fs, TempNamesHaveOneExactForm) {
  struct Case {
    std::string name;
    int temp;
  };
  const Case cases[] = {
      {MakeTempName(), 1},        {".plivex-tmp-aZ09xy", 1}, {".plivex-tmp-aZ09x", 0},
      {".plivex-tmp-aZ09xyz", 0}, {".plivex-tmp-aZ0-xy", 0}, {"plivex-tmp-aZ09xy", 0},
      {".PLIVEX-TMP-aZ09xy", 0},  {".plivex-tmp-", 0},       {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTempName(c.name), c.temp) << " in [" << c.name << ']';
  EXPECT_NE(MakeTempName(), MakeTempName());
}

}  // namespace
