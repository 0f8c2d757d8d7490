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
  ExpectOverlapRows(view, kOverlapCases);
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
    state.sourceFolder = c.source;
    state.targetFolder = c.target;
    view.messages.clear();
    EXPECT_EQ(CheckFoldersOverlap(state) != 0, c.position != 0)
        << "source [" << c.source << "] target [" << c.target << "]";
    EXPECT_EQ(view.messages.size(), c.position != 0 ? 1u : 0u) << "source [" << c.source << "]";
  }
}

TEST_F(ChecksTest, RootSourceHoldsEveryTarget) {
  state.sourceFolder = std::string(1, kSeparator);
  state.targetFolder = std::string(1, kSeparator) + "backup" + kSeparator;
  EXPECT_EQ(CheckFoldersOverlap(state), 1);
  EXPECT_EQ(view.messages.size(), 1u);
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

TEST_F(ChecksTest, FolderCheckShowsItsMessageOnlyWhenTheFolderIsMissing) {
  Sandbox temp;
  struct Case {
    int selector;
    std::string source;
    std::string target;
    int result;
    const char* message;
  } cases[] = {
      {0, temp.Path(""), "", 1, nullptr},
      {1, "", temp.Path(""), 1, nullptr},
      {0, "", temp.Path(""), 0, kSourceMissingMessage},
      {1, temp.Path(""), temp.Path("missing/"), 0, kTargetMissingMessage},
      {0, temp.Path("missing/"), temp.Path(""), 0, kSourceMissingMessage},
  };
  for (const Case& c : cases) {
    state.sourceFolder = c.source;
    state.targetFolder = c.target;
    view.messages.clear();
    EXPECT_EQ(CheckFolderConfigured(state, c.selector), c.result)
        << "selector " << c.selector << " source [" << c.source << "] target [" << c.target << "]";
    const std::vector<std::string> expected =
        c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
    EXPECT_EQ(view.messages, expected) << "selector " << c.selector;
  }
}

TEST_F(ChecksTest, WritableMediaPassesAnOrdinaryFolder) {
  Sandbox temp;
  EXPECT_EQ(CheckWritableMedia(state, temp.Path("")), 1);
  EXPECT_EQ(CheckWritableMedia(state, temp.Path("missing/")), 1);
  EXPECT_TRUE(view.messages.empty());
}

}  // namespace
