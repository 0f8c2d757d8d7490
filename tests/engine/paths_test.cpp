/*
 * Tests the platform-neutral path helpers: separator handling in EnsureTrailingSeparator and
 * JoinPath, blank trimming, and the existence, folder-creation and recursive-delete calls, run
 * against a Sandbox. The case tables are written with '/' and converted by P, so the same
 * expectations hold on either separator.
 */
#include <gtest/gtest.h>

#include "common/sandbox.h"
#include "engine/paths.h"

namespace {

// Writes a path with '/' as the platform's separator, so one table serves both platforms.
std::string P(const std::string& text) {
  std::string path;
  // With a backslash separator, /data/ becomes \data\.
  for (char c : text) path += c == '/' ? kSeparator : c;
  return path;
}

TEST(Paths, EnsureTrailingSeparatorLooksOnlyAtTheLastCharacter) {
  struct Case {
    std::string in, out;
  };
  const std::string other = kSeparator == '/' ? "\\" : "/";
  // An empty path becomes a lone separator, and /data// is left as it is because only the last
  // character is checked.
  const Case cases[] = {
      {"", P("/")},
      {P("/"), P("/")},
      {P("/data"), P("/data/")},
      {P("/data/"), P("/data/")},
      {P("/data//"), P("/data//")},
      {"data" + other, "data" + other + kSeparator},
      {P("/data "), P("/data /")},
  };
  for (const Case& c : cases) {
    std::string path = c.in;
    EnsureTrailingSeparator(path);
    EXPECT_EQ(path, c.out) << " in [" << c.in << ']';
  }
}

TEST(Paths, JoinPathAddsAndRemovesNothing) {
  EXPECT_EQ(JoinPath(P("/data/"), "a.txt"), P("/data/a.txt"));
  // No separator is inserted, so /data plus a.txt gives /dataa.txt.
  EXPECT_EQ(JoinPath(P("/data"), "a.txt"), P("/dataa.txt"));
  EXPECT_EQ(JoinPath("", "a.txt"), "a.txt");
  EXPECT_EQ(JoinPath(P("/data/"), ""), P("/data/"));
}

TEST(Paths, TrimBlanksRemovesTheFiveBlanksAtBothEndsOnly) {
  struct Case {
    std::string in, out;
  };
  // The five blanks are space, tab, newline, vertical tab and carriage return. Form feed, NUL and
  // byte 0xA0 stay, so space, form feed, x, form feed, space loses only its two spaces.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" \t\n\v\rx\r\v\n\t ", "x"},
      {"a b", "a b"},
      {"\fx\f", "\fx\f"},
      {" \fx\f ", "\fx\f"},
      {std::string("\0x", 2), std::string("\0x", 2)},
      {"\xA0x\xA0", "\xA0x\xA0"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.out) << " in [" << c.in << ']';
}

TEST(Paths, PathExistsForFilesAndFoldersAlike) {
  Sandbox box;
  MakeFolder(box.Path("folder"));
  WriteFile(box.Path("file.txt"), "x");
  struct Case {
    std::string path;
    int exists;
  };
  // A trailing separator on a folder still finds it. A name below a regular file and the empty
  // path both report 0.
  const Case cases[] = {
      {box.Path("folder"), 1},
      {box.Path("folder/"), 1},
      {box.Path("file.txt"), 1},
      {box.Path("missing"), 0},
      {box.Path("missing/deeper"), 0},
      {box.Path("file.txt/below"), 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PathExists(c.path), c.exists) << " in [" << c.path << ']';
}

TEST(Paths, CreateFolderMakesExactlyOneLevel) {
  Sandbox box;
  WriteFile(box.Path("taken"), "x");
  // CreateFolder returns 0 on success and -1 when the name is taken by anything or the parent is
  // missing, and it never creates the parent.
  EXPECT_EQ(CreateFolder(box.Path("new")), 0);
  EXPECT_EQ(PathExists(box.Path("new")), 1);
  EXPECT_EQ(CreateFolder(box.Path("new")), -1) << "the name is taken now";
  EXPECT_EQ(CreateFolder(box.Path("taken")), -1);
  EXPECT_EQ(ReadFile(box.Path("taken")), "x");
  EXPECT_EQ(CreateFolder(box.Path("missing/child")), -1);
  EXPECT_EQ(PathExists(box.Path("missing")), 0);
}

TEST(Paths, ShellDeleteRemovesFilesAndWholeTrees) {
  Sandbox box;
  MakeFolder(box.Path("keep"));
  WriteFile(box.Path("keep/k.txt"), "k");
  WriteFile(box.Path("file.txt"), "f");
  MakeFolder(box.Path("tree"));
  MakeFolder(box.Path("tree/sub"));
  MakeFolder(box.Path("tree/empty"));
  WriteFile(box.Path("tree/sub/a.txt"), "a");
  WriteFile(box.Path("tree/.hidden"), "h");
  MakeHiddenReadOnly(box.Path("tree/.hidden"));

  // Missing paths, including one under a missing folder, are ignored quietly, and the read-only
  // hidden file must not stop the tree's removal.
  ShellDelete(box.Path("file.txt"));
  ShellDelete(box.Path("tree"));
  ShellDelete(box.Path("missing"));
  ShellDelete(box.Path("missing/deeper"));

  EXPECT_EQ(Snapshot(box.Root()), (std::vector<std::string>{"keep/", "keep/k.txt=k"}));
}

}  // namespace
