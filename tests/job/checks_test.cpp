#include <gtest/gtest.h>

#include <filesystem>

#include "common/sandbox.h"
#include "engine/paths.h"
#include "job/app_state.h"
#include "job/checks.h"
#include "job/fake_view.h"
#include "job/messages.h"
#include "job/overlap_table.h"

namespace {

class ChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { state.view = &view; }
  FakeView view;
  AppState state;
};

// Texts only: the check compares text, so drive-letter paths serve on every platform. Where the
// text is found beyond the start differs between the platforms (checks_*_test.cpp).
const OverlapCase kOverlapCases[] = {
    {"C:\\Data\\", "c:\\data\\backup\\", 1},  // case does not count
    {"C:\\data\\", "C:\\data2\\", 1},         // a sibling sharing the source's name as prefix
    {"C:\\data\\", "C:\\data\\old\\", 1},
    {"C:\\data\\", "C:\\data\\", 1},  // equal folders
    {"C:\\data\\", "D:\\data\\", 0},
    {"", "C:\\data\\", 0},  // an empty source never overlaps
    {"", "", 0},
    {"C:\\data", "C:\\dat\\", 1},  // the last character goes, whatever it is
    {"C:\\data\\", "", 0},
    {"/Home/Ann/", "/home/ann/backup/", 1},
    {"/home/ann/", "/home/anna/", 1},
};

TEST_F(ChecksTest, OverlapTable) {
  ExpectOverlapRows(kOverlapCases);
}

// The real folders, on a real tree: a source below its target would be deleted by a
// synchronizing job, and one folder spelled two ways is one folder.
TEST_F(ChecksTest, RealFoldersOverlapInEitherDirection) {
  Sandbox temp;
  for (const char* name : {"data", "data/sub", "data/sub/deep", "data2", "other"}) {
    std::filesystem::create_directory(temp.Path(name));
  }
  const struct {
    std::string source;
    std::string target;
    int position;
  } cases[] = {
      {temp.Path("data/sub/"), temp.Path("data/"), 1},
      {temp.Path("data/sub/deep"), temp.Path("data"), 1},
      {temp.Path("data/sub/../sub/"), temp.Path("data/sub/"), 1},
      {temp.Path("other/../data/sub/"), temp.Path("data/"), 1},
      {temp.Path("data//sub//"), temp.Path("data/"), 1},
      {temp.Path("data2/"), temp.Path("data/"), 0},  // a sibling whose name starts alike
      {temp.Path("data/sub/"), temp.Path("other/"), 0},
      {temp.Path("data/sub/"), temp.Path("missing/"), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoldersOverlapAt(c.source, c.target) != 0, c.position != 0)
        << "source [" << c.source << "] target [" << c.target << "]";
    EXPECT_EQ(RefusedAsOverlapping(c.source, c.target), c.position != 0)
        << "source [" << c.source << "]";
  }
}

TEST_F(ChecksTest, RootSourceHoldsEveryTarget) {
  const std::string root(1, kSeparator);
  EXPECT_EQ(FoldersOverlapAt(root, root + "backup" + kSeparator), 1);
  EXPECT_EQ(RefusedAsOverlapping(root, root + "backup" + kSeparator), 1);
}

struct FindCase {
  const char* text;
  const char* pattern;
  int position;
};

const FindCase kFindCases[] = {
    {"abc", "", 0},       {"", "a", 0},       {"abc", "abcd", 0}, {"xxABCxx", "abc", 3},
    {"aab", "ab", 2},     {"ABAB", "bab", 2}, {"a-b", "A_B", 0},  {"Q1!", "q1!", 1},
    {"abcabc", "cab", 3}, {"ab", "b", 2},
};

TEST_F(ChecksTest, FindTextTable) {
  for (const FindCase& c : kFindCases) {
    EXPECT_EQ(FindText(c.text, c.pattern), c.position)
        << "text [" << c.text << "] pattern [" << c.pattern << "]";
  }
}

TEST_F(ChecksTest, LowerCaseTableMapsLettersAndKeepsDigitsAndPunctuation) {
  const unsigned char* table = LowerCaseTable();
  for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(table[c], c + 32) << "character " << c;
  for (int c = 0; c < 128; ++c) {
    if (c < 'A' || c > 'Z') {
      EXPECT_EQ(table[c], c) << "character " << c;
    }
  }
  EXPECT_EQ(LowerCaseTable(), table);
}

// Both folders are checked every time, each missing one told with its path or, unset, with where
// it is to be set.
TEST_F(ChecksTest, EachMissingFolderIsToldWithItsSubject) {
  Sandbox temp;
  MakeFolder(temp.Path("src"));
  MakeFolder(temp.Path("dst"));
  const std::string src = temp.Path("src/");
  const std::string dst = temp.Path("dst/");
  const std::string missing = temp.Path("missing/");
  using Told = std::vector<std::pair<std::string, std::string>>;
  const struct {
    std::string source;
    std::string target;
    std::string settingsPath;
    Told told;
  } cases[] = {
      {src, dst, "s.ini", {}},
      {"", dst, "s.ini", {{kSourceMissingMessage, "no folder set in s.ini"}}},
      {src, missing, "s.ini", {{kTargetMissingMessage, missing}}},
      {missing,
       "",
       "",
       {{kSourceMissingMessage, missing}, {kTargetMissingMessage, "no folder set"}}},
  };
  for (const auto& c : cases) {
    Told told;
    for (const RunRefusal& refusal : CheckJobFolders(c.source, c.target, c.settingsPath)) {
      told.emplace_back(refusal.text, refusal.subject);
    }
    EXPECT_EQ(told, c.told) << "source [" << c.source << "] target [" << c.target << "]";
  }
}

TEST_F(ChecksTest, WritableMediaPassesAnOrdinaryFolder) {
  Sandbox temp;
  EXPECT_EQ(CheckWritableMedia(state, temp.Path("")), 1);
  EXPECT_EQ(CheckWritableMedia(state, temp.Path("missing/")), 1);
  EXPECT_TRUE(view.messages.empty());
}

}  // namespace
