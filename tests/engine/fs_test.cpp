/*
 * Tests two rules of the engine's file-system layer: FsDelete, given names that point at the
 * opened folder itself or above it, changes nothing in the sandbox, and IsTempName accepts a name
 * only exactly as MakeTempName produced it.
 */
#include <gtest/gtest.h>

#include "common/sandbox.h"
#include "engine/fs.h"

namespace {

TEST(Fs, DeleteNeverReachesTheFolderItselfOrAbove) {
  FsError error;
  Sandbox box;
  MakeFolder(box.Path("folder"));
  MakeFolder(box.Path("folder/sub"));
  WriteFile(box.Path("folder/sub/a.txt"), "a");
  WriteFile(box.Path("beside.txt"), "b");
  const std::vector<std::string> before = Snapshot(box.Root());
  FsFolder* folder = FsOpenRoot(box.Path("folder"), error);
  ASSERT_NE(folder, nullptr);
  FsFolder* sub = nullptr;
  ASSERT_EQ(FsOpenChild(folder, "sub", &sub, error), FsAnswer::kFound);
  // The separator is taken as the last character the sandbox writes for "/", so the names below
  // use the host's own form.
  const std::string separator(1, box.Path("/").back());
  const std::string names[] = {"", ".", "..", ".." + separator + "..", "sub" + separator + ".."};
  for (const std::string& name : names) {
    // Errors are ignored; only the unchanged snapshot counts, checked after each name on both the
    // child and the root.
    FsDelete(sub, name, error);
    FsDelete(folder, name, error);
    EXPECT_EQ(Snapshot(box.Root()), before) << " in [" << name << ']';
  }
  FsClose(sub);
  FsClose(folder);
}

TEST(Fs, TempNamesAreOnlyThoseMakeTempNameMade) {
  const std::string made = MakeTempName();
  std::string otherCheck = made;
  // Each variant differs from a real name by one character, in case, or by one character more or
  // less, and must be refused.
  otherCheck.back() = otherCheck.back() == 'a' ? 'b' : 'a';
  std::string otherRandom = made;
  otherRandom[12] = otherRandom[12] == 'a' ? 'b' : 'a';
  std::string upper = made;
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  struct Case {
    std::string name;
    int temp;
  };
  const Case cases[] = {
      {made, 1},
      {otherCheck, 0},
      {otherRandom, 0},
      {upper, 0},
      {made + "x", 0},
      {made.substr(0, made.size() - 1), 0},
      {made.substr(1), 0},
      // Names a user may well pick, of the form temporaries once had.
      {".plivex-tmp-Report", 0},
      {".plivex-tmp-aZ09xy", 0},
      {".plivex-tmp-", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTempName(c.name), c.temp) << " in [" << c.name << ']';
  // Across 1000 fresh names, each must pass, and no two consecutive calls may give the same name.
  for (int i = 0; i < 1000; ++i) {
    const std::string name = MakeTempName();
    ASSERT_EQ(IsTempName(name), 1) << name;
    ASSERT_NE(name, MakeTempName());
  }
}

}  // namespace
