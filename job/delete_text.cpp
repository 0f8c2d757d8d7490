/*
 * Builds the delete texts from the engine's reports. Each path below the target root goes through
 * ShownName and is joined to the root by FullPath, and a folder ends in the separator. Count puts
 * the singular or plural word after a number. DeleteQuestion, DeletedLine and PreviewLines share
 * these two helpers, and PreviewLines also calls HeldReason for each kept entry.
 */
#include "job/delete_text.h"

#include "engine/paths.h"
#include "job/shown_name.h"

namespace {

// The root is the user's own setting; the names below it come from the disk, and one holding a
// line break must not forge a line of the record or the preview.
std::string FullPath(const std::string& root, const std::string& relative, int folder) {
  std::string path = root;
  EnsureTrailingSeparator(path);
  path += ShownName(relative);
  // An empty relative path is the root itself, which EnsureTrailingSeparator has already ended, so
  // adding another separator would double it.
  if (folder && !relative.empty()) path += kSeparator;
  return path;
}

// Count(1, "item", "items") gives "1 item", while 0 and 2 take the plural: "0 items", "2 items".
std::string Count(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string DeleteQuestion(const DeleteReport& held, uint64_t count,
                           const std::string& targetRoot) {
  std::string text = Count(count, "item", "items") +
                     " in the target are not in the source and would be deleted for good, "
                     "among them:\r\n";
  // Only the first kDeletesNamed held items are named, or fewer when the report holds fewer; the
  // total comes from count, not from the list's size.
  for (size_t i = 0; i < held.items.size() && i < kDeletesNamed; ++i) {
    text += "\r\n" + FullPath(targetRoot, held.items[i].path, held.items[i].folder);
  }
  return text + "\r\n\r\nDelete them?";
}

std::string DeletedLine(const DeletedEntry& entry, const std::string& targetRoot) {
  std::string line = "deleted " + FullPath(targetRoot, entry.path, entry.folder);
  if (entry.folder) line += " (" + Count(entry.entries, "entry", "entries") + ")";
  return line;
}

std::string HeldReason(DeleteGuard guard) {
  if (guard == DeleteGuard::kNotMounted) {
    return "not deleted, the disk mounted here is not mounted";
  }
  return "not deleted, the source lacks most of the backup";
}

std::vector<std::string> PreviewLines(const JobResult& result, const std::string& targetRoot) {
  // Indexed by the PlanAction's value, so these words must stay in that enum's order.
  const char* const words[] = {"delete ", "copy ", "create ", "kept "};
  std::vector<std::string> lines;
  for (const PlannedAction& action : result.plan) {
    std::string line =
        words[static_cast<int>(action.action)] + FullPath(targetRoot, action.path, action.folder);
    if (action.action == PlanAction::kKept) line += ": " + HeldReason(action.heldBy);
    lines.push_back(line);
  }
  const JobCounts& counts = result.counts;
  // The kept number comes from the held report, not from counts.
  lines.push_back("would copy " + Count(counts.filesCopied, "file", "files") + ", create " +
                  Count(counts.foldersCreated, "folder", "folders") + ", delete " +
                  Count(counts.entriesDeleted, "entry", "entries") + " and keep " +
                  Count(result.held.count, "entry", "entries") + " (" +
                  Count(counts.entriesChecked, "entry", "entries") + " checked)");
  return lines;
}
