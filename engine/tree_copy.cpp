#include "engine/tree_copy.h"

#include <vector>

#include "engine/failures.h"
#include "engine/fs.h"
#include "engine/paths.h"
#include "engine/stop.h"

namespace {

// One folder pair of the walk, with the source folder's listing read once into memory: it
// serves the files pass and then the subfolders pass, and no listing stays open below it.
struct CopyLevel {
  FsFolder* source = nullptr;
  FsFolder* target = nullptr;
  std::vector<FsEntry> entries;
  size_t next = 0;
  int leftoversRemoved = 0;
};

// Copy decision: 1 copies (no counterpart, or the source strictly later, compared exactly).
int CopyDecision(const FsEntry& source, FsFolder* target, FsEntry& counterpart) {
  // A failed lookup counts as no counterpart, as a missing one does: the copy is tried and fails
  // on its own if the target can't take it.
  if (FsLookup(target, source.name, counterpart) != kFsFound) return 1;
  if (source.time > counterpart.time) return 1;
  return source.time == counterpart.time ? 0 : -1;
}

// The files of one folder pair, from its listing.
void CopyFilesOf(CopyLevel& level, const std::vector<FsEntry>& entries) {
  FsEntry counterpart;
  for (const FsEntry& entry : entries) {
    if (StopRequested()) return;
    // Temporaries of an interrupted copy are never data, wherever they turn up.
    if (entry.kind == kFsFolder || IsTempName(entry.name)) continue;
    if (CopyDecision(entry, level.target, counterpart) != 1) continue;
    if (!level.leftoversRemoved) {
      // An interrupted copy is retried here, so this is where its leftovers are met.
      FsRemoveLeftovers(level.target);
      level.leftoversRemoved = 1;
    }
    // A copy cut short by a stop is the stop's doing, not a failure.
    if (FsCopy(level.source, entry, level.target) == -1 && !StopRequested()) {
      NoteFsFailure(kFailCopy, kSideSource, level.source, entry.name);
    }
  }
}

// Reads the level's listing and copies its files.
void EnterLevel(CopyLevel& level, int trimmed) {
  level.next = 0;
  level.leftoversRemoved = 0;
  if (FsList(level.source, trimmed, 1, level.entries) != 0) {
    NoteFsFailure(kFailList, kSideSource, level.source, "");
  }
  if (FsTrimChangesListing(level.source)) {
    std::vector<FsEntry> asGiven;
    if (FsList(level.source, 0, 1, asGiven) != 0) {
      NoteFsFailure(kFailList, kSideSource, level.source, "");
    }
    CopyFilesOf(level, asGiven);
  } else {
    CopyFilesOf(level, level.entries);
  }
}

// Opens the target's counterpart of a source subfolder, creating it when the target lacks the
// name; null when there is no folder to fill.
FsFolder* OpenTargetFolder(FsFolder* target, const std::string& name) {
  FsFolder* folder = nullptr;
  // Mostly the folder is there already: opening it is the only query then. A file or link of
  // that name makes the creation fail, and nothing below it can be copied.
  const int state = FsOpenChild(target, name, &folder);
  if (state == kFsFound) return folder;
  if (state == kFsAbsent && FsCreateFolder(target, name) != 0) {
    NoteFsFailure(kFailCreate, kSideTarget, target, name);
    return nullptr;
  }
  if (state == kFsFailed || FsOpenChild(target, name, &folder) != kFsFound) {
    NoteFsFailure(kFailList, kSideTarget, target, name);
  }
  return folder;
}

// Opens a root of the copy; a root that can't be opened is noted.
FsFolder* OpenRoot(const std::string& path, int side) {
  FsFolder* root = FsOpenRoot(path);
  if (root == nullptr) NoteFsFailure(kFailList, side, nullptr, "");
  return root;
}

}  // namespace

void CopyChangedFiles(const std::string& source, const std::string& target) {
  std::string s = source;
  std::string t = target;
  EnsureTrailingSeparator(s);
  EnsureTrailingSeparator(t);
  CopyLevel level;
  level.source = OpenRoot(s, kSideSource);
  if (level.source == nullptr) return;
  level.target = OpenRoot(t, kSideTarget);
  if (level.target != nullptr) {
    // A listing that ends early still has the entries read before it ended handled.
    if (FsList(level.source, 0, 1, level.entries) != 0) {
      NoteFsFailure(kFailList, kSideSource, level.source, "");
    }
    CopyFilesOf(level, level.entries);
  }
  FsClose(level.target);
  FsClose(level.source);
}

void CopyTree(const std::string& source, std::string& target) {
  std::string s = source;
  EnsureTrailingSeparator(s);
  EnsureTrailingSeparator(target);
  FsFolder* sourceRoot = OpenRoot(s, kSideSource);
  if (sourceRoot == nullptr) return;
  FsFolder* targetRoot = OpenRoot(target, kSideTarget);
  if (targetRoot == nullptr) {
    FsClose(sourceRoot);
    return;
  }
  // An explicit stack instead of recursion: the depth of the tree never reaches the call stack.
  // Levels are reused, so their listings keep their memory from one folder to the next.
  std::vector<CopyLevel> levels(1);
  levels[0].source = sourceRoot;
  levels[0].target = targetRoot;
  if (FsList(sourceRoot, 1, 0, levels[0].entries) != 0) {
    NoteFsFailure(kFailList, kSideSource, sourceRoot, "");
  }
  size_t depth = 0;
  for (;;) {
    if (StopRequested()) break;
    CopyLevel& level = levels[depth];
    if (level.next == level.entries.size()) {
      if (depth == 0) break;
      FsClose(level.target);
      FsClose(level.source);
      level.source = level.target = nullptr;
      --depth;
      continue;
    }
    const FsEntry& entry = level.entries[level.next++];
    if (entry.kind != kFsFolder || IsDotName(entry.name)) continue;
    FsFolder* targetFolder = OpenTargetFolder(level.target, entry.name);
    if (targetFolder == nullptr) continue;
    FsFolder* sourceFolder = nullptr;
    const int sourceState = FsOpenChild(level.source, entry.name, &sourceFolder);
    if (sourceState != kFsFound) {
      // Absent: gone or replaced by a link since the listing, nothing to copy.
      if (sourceState == kFsFailed) NoteFsFailure(kFailList, kSideSource, level.source, entry.name);
      FsClose(targetFolder);
      continue;
    }
    if (depth + 1 == levels.size()) levels.emplace_back();
    CopyLevel& child = levels[depth + 1];
    child.source = sourceFolder;
    child.target = targetFolder;
    ++depth;
    EnterLevel(child, 1);
  }
  for (; depth > 0; --depth) {
    FsClose(levels[depth].target);
    FsClose(levels[depth].source);
  }
  FsClose(targetRoot);
  FsClose(sourceRoot);
}
