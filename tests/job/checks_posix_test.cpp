#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/sandbox.h"
#include "job/app_state.h"
#include "job/checks.h"
#include "job/fake_view.h"
#include "job/overlap_table.h"

namespace {

// Every Linux path starts at the one root: the text rule holds only at the target's start.
TEST(ChecksPosix, TheSourceTextOverlapsOnlyAtTheStartOfTheTarget) {
  const OverlapCase cases[] = {
      {"/X/data/", "/usb/X/data/", 0},  // a sibling mirror on the backup disk
      {"/data/", "/mnt/data/x/", 0},
      {"/data/", "/data2/", 1},  // a name that starts with the source's stays refused
      {"/data/", "/data/old/", 1},
      {"/DATA/", "/data/", 1},
  };
  ExpectOverlapRows(cases);
}

// A link is another spelling of the folder it leads to.
TEST(ChecksPosix, FoldersReachedThroughALinkOverlap) {
  Sandbox temp;
  std::filesystem::create_directories(temp.Path("disk/photos"));
  ASSERT_EQ(symlink(temp.Path("disk").c_str(), temp.Path("link").c_str()), 0);
  const struct {
    std::string source;
    std::string target;
  } cases[] = {
      {temp.Path("link/photos/"), temp.Path("disk/")},
      {temp.Path("disk/photos/"), temp.Path("link/")},
      {temp.Path("link/"), temp.Path("disk/photos/")},
      {temp.Path("link/"), temp.Path("disk/")},
  };
  for (const auto& c : cases) {
    EXPECT_NE(FoldersOverlapAt(c.source, c.target), 0)
        << "source [" << c.source << "] target [" << c.target << "]";
    EXPECT_EQ(RefusedAsOverlapping(c.source, c.target), 1)
        << "source [" << c.source << "] target [" << c.target << "]";
  }
}

}  // namespace
