#pragma once
// Rows of the overlap check's text rule, checked against the position and the message each gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/app_state.h"
#include "job/checks.h"
#include "job/fake_view.h"
#include "job/messages.h"

struct OverlapCase {
  const char* source;
  const char* target;
  int position;
};

template <size_t N>
void ExpectOverlapRows(FakeView& view, const OverlapCase (&cases)[N]) {
  AppState state;
  state.view = &view;
  for (const OverlapCase& c : cases) {
    state.sourceFolder = c.source;
    state.targetFolder = c.target;
    view.messages.clear();
    EXPECT_EQ(CheckFoldersOverlap(state), c.position)
        << "source [" << c.source << "] target [" << c.target << "]";
    const std::vector<std::string> expected =
        c.position ? std::vector<std::string>{kFoldersOverlapMessage} : std::vector<std::string>{};
    EXPECT_EQ(view.messages, expected) << "source [" << c.source << "] target [" << c.target << "]";
  }
}
