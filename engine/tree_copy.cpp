#include "engine/tree_copy.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/fold_name.h"
#include "engine/fs.h"
#include "engine/job_context.h"
#include "engine/paths.h"
#include "engine/write_time.h"

namespace {

// One folder pair of the walk, with the source folder's listing read once into memory: it
// serves the files pass and then the subfolders pass, and no listing stays open below it.
struct CopyLevel {
  FsFolder* source = nullptr;
  FsFolder* target = nullptr;
  std::vector<FsEntry> entries;
  size_t next = 0;
  int leftoversRemoved = 0;
  // On a target that folds case: for each entry, the index of the entry that the target keeps of
  // all those whose names fold alike (itself, mostly), and the target's names by folded form.
  std::vector<size_t> kept;
  FoldedNames targetNames;
  int targetListed = 0;
};

// For each entry the index of the one copied of the names that fold to its name: the last in
// listing order, as it is the one a copy of each in turn would leave.
std::vector<size_t> KeptOfTwins(const std::vector<FsEntry>& entries) {
  std::vector<std::pair<std::string, size_t>> folded;
  folded.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) folded.emplace_back(FoldName(entries[i].name), i);
  std::sort(folded.begin(), folded.end());
  std::vector<size_t> kept(entries.size());
  for (size_t end = 0, begin = 0; begin < folded.size(); begin = end) {
    for (end = begin; end < folded.size() && folded[end].first == folded[begin].first;) ++end;
    for (size_t i = begin; i < end; ++i) kept[folded[i].second] = folded[end - 1].second;
  }
  return kept;
}

// Notes a source entry left out because another source name is the same name on the target.
void NoteTwin(JobContext& job, CopyLevel& level, const std::vector<FsEntry>& entries, size_t index,
              const std::vector<size_t>& kept) {
  NoteFailure(
      job, FailureAction::kCopy, FailureSide::kSource,
      FsRelativePath(level.source, entries[index].name),
      "another source name, " + entries[kept[index]].name + ", is the same name on the target");
}

// The name the target holds a file (or link) under for `name` in any letter case; empty when it
// holds none.
std::string TargetSpelling(CopyLevel& level, const std::string& name) {
  if (!level.targetListed) {
    level.targetListed = 1;
    std::vector<FsEntry> names;
    // A listing that fails leaves names unmatched, and the copy then goes by exact names.
    FsList(level.target, 0, 0, names);
    // Folders are never renamed (see CopyTree), so only the other entries count.
    for (const FsEntry& entry : names) {
      if (entry.kind != kFsFolder) level.targetNames.emplace_back(FoldName(entry.name), entry.name);
    }
    SortFoldedNames(level.targetNames);
  }
  return FindFoldedName(level.targetNames, name);
}

// On a target that folds case, gives the target's file of the name the source's spelling.
void MatchSpelling(JobContext& job, CopyLevel& level, const std::string& name) {
  if (!job.traits.foldsCase) return;
  const std::string stored = TargetSpelling(level, name);
  if (stored.empty() || stored == name) return;
  if (!RootsInPlace(job)) return;
  if (FsRenameCase(level.target, stored, name) != 0) {
    NoteFailure(job, FailureAction::kCopy, FailureSide::kSource, FsRelativePath(level.source, name),
                "the target keeps it as " + stored + " (" + FsErrorText() + ")");
  }
}

// Copy decision: 1 copies (no counterpart, or the source later at the target's resolution).
int CopyDecision(JobContext& job, const FsEntry& source, FsFolder* target, FsEntry& counterpart) {
  // A failed lookup counts as no counterpart, as a missing one does: the copy is tried and fails
  // on its own if the target can't take it.
  if (FsLookup(target, source.name, counterpart) != kFsFound) return 1;
  return CompareWriteTimes(source.time, counterpart.time, job.rule);
}

// Gives an entry that needs no copy the owner and bits a copy would get now (a backup made by an
// earlier version may differ); from the statuses already read, so a rescan costs nothing more.
// 1 when only a fresh copy can.
int KeepAttributes(JobContext& job, CopyLevel& level, const FsEntry& entry,
                   const FsEntry& counterpart) {
  if (FsAttributesMatch(level.target, entry, counterpart)) return 0;
  if (!RootsInPlace(job)) return 0;
  const int result = FsMatchAttributes(level.source, entry, level.target);
  if (result == -1 && !Stopped(job) && RootsInPlace(job)) {
    NoteFsFailure(job, FailureAction::kCopy, FailureSide::kSource, level.source, entry.name);
  }
  return result == kFsCopyAgain;
}

// Gives a folder pair's target the owner and bits of its source (see FsMatchFolder).
void MatchFolder(JobContext& job, CopyLevel& level, int created) {
  if (FsMatchFolder(level.source, level.target, created) == 0 || Stopped(job)) return;
  if (RootsInPlace(job)) {
    NoteFsFailure(job, FailureAction::kCopy, FailureSide::kSource, level.source, "");
  }
}

// The twins of a listing on a target that folds case (see KeptOfTwins); empty on any other.
std::vector<size_t> TwinsOf(const JobContext& job, const std::vector<FsEntry>& entries) {
  return job.traits.foldsCase ? KeptOfTwins(entries) : std::vector<size_t>();
}

// The files of one folder pair, from its listing and its twins.
void CopyFilesOf(JobContext& job, CopyLevel& level, const std::vector<FsEntry>& entries,
                 const std::vector<size_t>& kept) {
  FsEntry counterpart;
  CountListed(job, entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    const FsEntry& entry = entries[i];
    if (Stopped(job) || job.diskFull) return;
    // Temporaries of an interrupted copy are never data, wherever they turn up.
    if (entry.kind == kFsFolder || IsTempName(entry.name)) continue;
    if (!kept.empty() && kept[i] != i) {
      NoteTwin(job, level, entries, i, kept);
      continue;
    }
    MatchSpelling(job, level, entry.name);
    if (CopyDecision(job, entry, level.target, counterpart) != 1 &&
        !KeepAttributes(job, level, entry, counterpart)) {
      continue;
    }
    if (!level.leftoversRemoved) {
      // The level's first write; each copy itself confirms the roots again before it lands.
      if (!RootsInPlace(job)) return;
      // An interrupted copy is retried here, so this is where its leftovers are met.
      FsRemoveLeftovers(level.target);
      level.leftoversRemoved = 1;
    }
    const int copied = FsCopy(level.source, entry, level.target, *job.stop);
    if (copied == 0) {
      ++job.counts.filesCopied;
      job.counts.bytesCopied += static_cast<uint64_t>(entry.size);
    } else if (copied == -1 && !Stopped(job)) {
      // A copy cut short by a stop is the stop's doing, not a failure.
      if (!RootsInPlace(job)) return;
      if (FsErrorIsDiskFull()) {
        NoteDiskFull(job);
        return;
      }
      NoteFsFailure(job, FailureAction::kCopy, FailureSide::kSource, level.source, entry.name);
    }
  }
}

// Tells the caller's events of a folder whose files are done.
void ReportProgress(JobContext& job, FsFolder* source) {
  if (job.events != nullptr) job.events->OnProgress(job.counts, FsRelativePath(source, ""));
}

// Starts a level on a fresh folder pair whose source listing is read.
void ResetLevel(JobContext& job, CopyLevel& level) {
  level.next = 0;
  level.leftoversRemoved = 0;
  level.targetNames.clear();
  level.targetListed = 0;
  level.kept = TwinsOf(job, level.entries);
}

// Reads the level's listing and copies its files.
void EnterLevel(JobContext& job, CopyLevel& level, int trimmed) {
  if (FsList(level.source, trimmed, 1, level.entries) != 0) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, level.source, "");
  }
  ResetLevel(job, level);
  if (FsTrimChangesListing(level.source)) {
    std::vector<FsEntry> asGiven;
    if (FsList(level.source, 0, 1, asGiven) != 0) {
      NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, level.source, "");
    }
    CopyFilesOf(job, level, asGiven, TwinsOf(job, asGiven));
  } else {
    CopyFilesOf(job, level, level.entries, level.kept);
  }
  ReportProgress(job, level.source);
}

// Opens the target's counterpart of a source subfolder, creating it when the target lacks the
// name (and then setting *created); null when there is no folder to fill.
FsFolder* OpenTargetFolder(JobContext& job, const CopyLevel& level, const std::string& name,
                           int* created) {
  FsFolder* target = level.target;
  FsFolder* folder = nullptr;
  // Mostly the folder is there already: opening it is the only query then. A file or link of
  // that name makes the creation fail, and nothing below it can be copied.
  const int state = FsOpenChild(target, name, &folder);
  if (state == kFsFound) return folder;
  if (state == kFsAbsent && !RootsInPlace(job)) return nullptr;
  if (state == kFsAbsent && FsCreateFolder(target, name) != 0) {
    if (FsErrorIsDiskFull()) {
      NoteDiskFull(job);
    } else {
      NoteFsFailure(job, FailureAction::kCreate, FailureSide::kTarget, target, name);
    }
    return nullptr;
  }
  *created = state == kFsAbsent;
  if (state == kFsAbsent) ++job.counts.foldersCreated;
  if (state == kFsFailed || FsOpenChild(target, name, &folder) != kFsFound) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kTarget, target, name);
  }
  return folder;
}

}  // namespace

void CopyChangedFiles(JobContext& job) {
  if (!RootsInPlace(job)) return;
  CopyLevel level;
  level.source = job.source;
  level.target = job.target;
  // A listing that ends early still has the entries read before it ended handled.
  if (FsList(level.source, 0, 1, level.entries) != 0) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, level.source, "");
  }
  CopyFilesOf(job, level, level.entries, TwinsOf(job, level.entries));
  ReportProgress(job, level.source);
}

void CopyTree(JobContext& job) {
  if (!RootsInPlace(job)) return;
  FsFolder* sourceRoot = job.source;
  FsFolder* targetRoot = job.target;
  // An explicit stack instead of recursion: the depth of the tree never reaches the call stack.
  // Levels are reused, so their listings keep their memory from one folder to the next.
  std::vector<CopyLevel> levels(1);
  levels[0].source = sourceRoot;
  levels[0].target = targetRoot;
  if (FsList(sourceRoot, 1, 0, levels[0].entries) != 0) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, sourceRoot, "");
  }
  ResetLevel(job, levels[0]);
  size_t depth = 0;
  for (;;) {
    if (Stopped(job) || job.diskFull) break;
    CopyLevel& level = levels[depth];
    if (level.next == level.entries.size()) {
      if (depth == 0) break;
      FsClose(level.target);
      FsClose(level.source);
      level.source = level.target = nullptr;
      --depth;
      continue;
    }
    const size_t index = level.next++;
    const FsEntry& entry = level.entries[index];
    if (entry.kind != kFsFolder || IsDotName(entry.name)) continue;
    if (!level.kept.empty() && level.kept[index] != index) {
      NoteTwin(job, level, level.entries, index, level.kept);
      continue;
    }
    // A folder keeps the target's spelling: a FUSE FAT driver loses the contents of a folder it
    // renames, and the disk finds it by either spelling.
    int created = 0;
    FsFolder* targetFolder = OpenTargetFolder(job, level, entry.name, &created);
    if (targetFolder == nullptr) continue;
    FsFolder* sourceFolder = nullptr;
    const int sourceState = FsOpenChild(level.source, entry.name, &sourceFolder);
    if (sourceState != kFsFound) {
      // Absent: gone or replaced by a link since the listing, nothing to copy.
      if (sourceState == kFsFailed)
        NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, level.source, entry.name);
      FsClose(targetFolder);
      continue;
    }
    if (depth + 1 == levels.size()) levels.emplace_back();
    CopyLevel& child = levels[depth + 1];
    child.source = sourceFolder;
    child.target = targetFolder;
    ++depth;
    MatchFolder(job, child, created);
    EnterLevel(job, child, 1);
  }
  for (; depth > 0; --depth) {
    FsClose(levels[depth].target);
    FsClose(levels[depth].source);
  }
}
