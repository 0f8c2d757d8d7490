#include <gtest/gtest.h>

#include "job/overlap_table.h"

namespace {

// On Windows a drive letter anchors every path; the text is found wherever it occurs, as the
// platform's own rule has it.
TEST(ChecksWin32, TheSourceTextOverlapsWhereverItOccursInTheTarget) {
  const OverlapCase cases[] = {
      {"/data/", "/mnt/data/x/", 5},
      {"data\\", "C:\\data\\", 4},
      {"C:\\data\\", "C:\\data2\\", 1},
  };
  ExpectOverlapRows(cases);
}

}  // namespace
