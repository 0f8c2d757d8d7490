// The system's words for its errors, as the failure lines quote them.
#include <gtest/gtest.h>

#include <cerrno>

#include "job/failure_text.h"
#include "job/failure_words.h"

namespace {

// Each errno code must read as the system's own words in two places. One is the copy failure line,
// which shows the target path joined from "/backup". The other is the reason for an entry kept
// rather than deleted, which wraps the same words in parentheses.
TEST(SystemError, AnErrorCodeIsSaidInTheSystemsWords) {
  const struct {
    int code;
    const char* words;
  } cases[] = {
      {EACCES, "Permission denied"},
      {EROFS, "Read-only file system"},
      {ENOSPC, "No space left on device"},
      {ENOENT, "No such file or directory"},
  };
  for (const auto& c : cases) {
    const Failure failure = FsFailure(FailureAction::kCopy, FailureSide::kTarget, "a.txt",
                                      FsError{FailureKind::kSystem, c.code});
    EXPECT_EQ(FailureLine(failure, "/data", "/backup"),
              std::string("cannot copy /backup/a.txt: ") + c.words);
    // The kept failure reuses failure.error, so both texts come from one code.
    const Failure kept = MakeFailure(FailureAction::kKept, FailureSide::kTarget, "x",
                                     FailureKind::kSourceUnreadable, failure.error);
    EXPECT_EQ(FailureReason(kept),
              std::string("not deleted, the source could not be read (") + c.words + ")");
  }
}

}  // namespace
