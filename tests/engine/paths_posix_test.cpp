/*
 * Checks POSIX-only path behaviour in a Sandbox: wildcard characters are ordinary characters in
 * file names, and symbolic links, whether dangling or pointing outside a tree, count as entries of
 * their own that ShellDelete removes without touching their targets.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/sandbox.h"
#include "engine/paths.h"

namespace {

TEST(PathsPosix, WildcardCharactersAreOrdinaryCharacters) {
  Sandbox box;
  WriteFile(box.Path("a*b"), "x");
  WriteFile(box.Path("c.txt"), "x");
  struct Case {
    const char* relative;
    int exists;
  };
  // Only a*b exists as a real name, so each pattern that would match a file under wildcard rules
  // must give 0.
  const Case cases[] = {{"a*b", 1}, {"*", 0}, {"*.txt", 0}, {"c.tx?", 0}, {"?.txt", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(box.Path(c.relative)), c.exists) << " in [" << c.relative << ']';
  }
}

TEST(PathsPosix, LinksExistAsThemselvesAndAreNeverFollowed) {
  Sandbox box;
  MakeFolder(box.Path("outside"));
  WriteFile(box.Path("outside/precious.txt"), "p");
  MakeFolder(box.Path("tree"));
  ASSERT_EQ(symlink("../outside", box.Path("tree/to-outside").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", box.Path("dangling").c_str()), 0);

  // The link's target, nowhere, does not exist, so this passes only if the link itself is tested.
  EXPECT_EQ(PathExists(box.Path("dangling")), 1);

  ShellDelete(box.Path("tree"));
  ShellDelete(box.Path("dangling"));
  EXPECT_EQ(Snapshot(box.Root()), (std::vector<std::string>{"outside/", "outside/precious.txt=p"}));
}

TEST(PathsPosix, ShellDeleteOfALinkWithTrailingSeparatorRemovesOnlyTheLink) {
  Sandbox box;
  MakeFolder(box.Path("outside"));
  WriteFile(box.Path("outside/precious.txt"), "p");
  ASSERT_EQ(symlink("outside", box.Path("link").c_str()), 0);
  // The trailing separator would let the system resolve through the link to outside, yet outside
  // and its file must survive.
  ShellDelete(box.Path("link/"));
  EXPECT_EQ(Snapshot(box.Root()), (std::vector<std::string>{"outside/", "outside/precious.txt=p"}));
}

}  // namespace
