#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "job/app_state.h"
#include "job/checks.h"
#include "job/fake_view.h"
#include "job/temp_folder.h"

namespace {

// A link is another spelling of the folder it leads to.
TEST(ChecksPosix, FoldersReachedThroughALinkOverlap) {
  FakeView view;
  appState.view = &view;
  TempFolder temp;
  std::filesystem::create_directories(temp.Join("disk/photos"));
  ASSERT_EQ(symlink(temp.Join("disk").c_str(), temp.Join("link").c_str()), 0);
  const struct {
    std::string source;
    std::string target;
  } cases[] = {
      {temp.Join("link/photos/"), temp.Join("disk/")},
      {temp.Join("disk/photos/"), temp.Join("link/")},
      {temp.Join("link/"), temp.Join("disk/photos/")},
      {temp.Join("link/"), temp.Join("disk/")},
  };
  for (const auto& c : cases) {
    appState.sourceFolder = c.source;
    appState.targetFolder = c.target;
    EXPECT_NE(CheckFoldersOverlap(), 0)
        << "source [" << c.source << "] target [" << c.target << "]";
  }
  EXPECT_EQ(view.messages.size(), 4u);
  appState.view = nullptr;
}

}  // namespace
