#pragma once
// Rows of the overlap check's text rule, checked against the position and the refusal each gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/checks.h"
#include "job/messages.h"

struct OverlapCase {
  const char* source;
  const char* target;
  int position;
};

// 1 when the job's checks refuse the folders as overlapping.
inline int RefusedAsOverlapping(const std::string& source, const std::string& target) {
  for (const RunRefusal& refusal : CheckJobFolders(source, target, "")) {
    if (refusal.text == kFoldersOverlapMessage) return 1;
  }
  return 0;
}

template <size_t N>
void ExpectOverlapRows(const OverlapCase (&cases)[N]) {
  for (const OverlapCase& c : cases) {
    EXPECT_EQ(FoldersOverlapAt(c.source, c.target), c.position)
        << "source [" << c.source << "] target [" << c.target << "]";
    EXPECT_EQ(RefusedAsOverlapping(c.source, c.target), c.position != 0)
        << "source [" << c.source << "] target [" << c.target << "]";
  }
}
