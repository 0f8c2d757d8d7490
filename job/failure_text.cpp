/*
 * Builds the failure texts. Each Failure picks the source or target root by its side, joins its
 * path shown through ShownName, and takes its reason from FailureReason. FailureMessage lists at
 * most kFailuresShown lines through FailureLine and counts the rest, and FailureSummary gives the
 * count alone.
 */
#include "job/failure_text.h"

#include "engine/paths.h"
#include "job/failure_words.h"
#include "job/run_record.h"
#include "job/shown_name.h"

namespace {

// Indexed by the FailureAction's value, so these eight words must follow that enum's order; in
// FailureLine, kKeptMostOfTarget returns before this table is used.
const char* const kActionWords[] = {"cannot copy ",   "cannot create ", "cannot list ",
                                    "cannot delete ", "kept ",          "stopped at ",
                                    "kept ",          "kept "};

std::string FullPath(const std::string& root, const std::string& relative) {
  // An empty path is the root itself, left without a trailing separator.
  if (relative.empty()) return root;
  std::string path = root;
  EnsureTrailingSeparator(path);
  return path + relative;
}

std::string Count(uint64_t count) {
  return CountOf(count, "item", "items");
}

}  // namespace

std::string FailureLine(const Failure& failure, const std::string& sourceRoot,
                        const std::string& targetRoot) {
  const std::string& root = failure.side == FailureSide::kSource ? sourceRoot : targetRoot;
  // This line carries a count and a command in place of a path and reason.
  if (failure.action == FailureAction::kKeptMostOfTarget) {
    return "kept " + std::to_string(failure.count) + " entries in " + root +
           ": the source lacks most of the backup; run plivex x --confirm-deletes to delete them";
  }
  // The roots are the user's own settings; what lies below them, and the reasons that quote
  // names, come from the disks.
  return kActionWords[static_cast<int>(failure.action)] + FullPath(root, ShownName(failure.path)) +
         ": " + ShownName(FailureReason(failure));
}

std::string PassedOverLine(const Failure& item, const std::string& sourceRoot,
                           const std::string& targetRoot) {
  const std::string& root = item.side == FailureSide::kSource ? sourceRoot : targetRoot;
  return "passed over " + FullPath(root, ShownName(item.path)) + ": " +
         ShownName(FailureReason(item));
}

std::string FailureMessage(const FailureReport& report, const std::string& sourceRoot,
                           const std::string& targetRoot, const std::string& recordPath) {
  std::string text =
      Count(report.count) + " could not be copied or deleted." + "\r\n\r\n" +
      (report.count == 1 ? "The next run tries it again." : "The next run tries them again.") +
      "\r\n";
  size_t shown = 0;
  // Stops at kFailuresShown or at the end of items, whichever comes first, since items may hold
  // fewer than count.
  for (; shown < report.items.size() && shown < kFailuresShown; ++shown) {
    text += "\r\n" + FailureLine(report.items[shown], sourceRoot, targetRoot);
  }
  // For example, a count of 25 with 10 shown adds "and 15 more"; the record's path follows only
  // when it is set.
  if (report.count > shown) {
    text += "\r\nand " + std::to_string(report.count - shown) + " more";
    if (!recordPath.empty()) text += "\r\n\r\nAll of them are listed in " + recordPath;
  }
  return text;
}

std::string FailureSummary(const FailureReport& report) {
  return Count(report.count) + " could not be copied or deleted; the next run tries " +
         (report.count == 1 ? "it" : "them") + " again";
}
