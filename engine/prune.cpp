#include "engine/prune.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/fold_name.h"
#include "engine/fs.h"
#include "engine/job_context.h"
#include "engine/paths.h"
#include "engine/walker.h"

namespace {

// One target folder of the walk and what the source has at its place: an open folder
// (sourceState FsAnswer::kFound), a file or link, so nothing can exist below it
// (FsAnswer::kAbsent).
struct PruneLevel : WalkLevel {
  FsAnswer sourceState = FsAnswer::kFound;
  FsFolder* sourceParent = nullptr;  // holds the source entry of this level's name
  std::string name;
  // The source folder's names, sorted, read once when the level first asks: one listing
  // instead of a query per target entry.
  std::vector<FsEntry> sourceNames;
  int sourceListed = 0;
  // On a target that folds case: the source's names by folded form, made when first needed.
  FoldedNames sourceFolded;
  int diskFoldsMore = -1;  // see DiskMayHoldItAs; -1 until asked
};

bool NameBefore(const FsEntry& entry, const std::string& name) {
  return entry.name < name;
}

bool EntryBefore(const FsEntry& a, const FsEntry& b) {
  return a.name < b.name;
}

// 0, or -1 when the listing ended early.
int ListSource(PruneLevel& level) {
  level.sourceListed = 1;
  // A listing that ends early still holds only names that were really there; whatever it
  // missed is asked one by one below.
  FsError ignored;
  const int result = FsList(level.source, 0, 0, level.sourceNames, ignored);
  std::sort(level.sourceNames.begin(), level.sourceNames.end(), EntryBefore);
  return result;
}

// 1 when the listing holds an entry that is not "." or "..", or with `data`, not one of the
// copy's temporaries either.
int HoldsEntries(const std::vector<FsEntry>& entries, int data) {
  for (const FsEntry& entry : entries) {
    if (IsDotName(entry.name)) continue;
    if (data && entry.kind != FsKind::kFolder && IsTempName(entry.name)) continue;
    return 1;
  }
  return 0;
}

// The source's name that folds to the same name as `name`; empty when there is none.
std::string FoldedSourceName(PruneLevel& level, const std::string& name) {
  if (level.sourceFolded.empty()) {
    for (const FsEntry& entry : level.sourceNames) {
      level.sourceFolded.emplace_back(FoldName(entry.name), entry.name);
    }
    SortFoldedNames(level.sourceFolded);
  }
  return FindFoldedName(level.sourceFolded, name);
}

// What the source has at the place of a target entry of this level; `sourceName` is set to the
// source's own spelling of it when found (on a target that folds case it may differ), and
// `sourceKind` to what it is. kFailed with the error when the source could not answer.
FsAnswer SourceAnswer(PruneLevel& level, const std::string& name, int& foldsCase,
                      std::string& sourceName, FsKind& sourceKind, FsError& error) {
  sourceName = name;
  if (level.sourceState != FsAnswer::kFound) return level.sourceState;
  if (!level.sourceListed) ListSource(level);
  const auto at =
      std::lower_bound(level.sourceNames.begin(), level.sourceNames.end(), name, NameBefore);
  if (at != level.sourceNames.end() && at->name == name) {
    sourceKind = at->kind;
    return FsAnswer::kFound;
  }
  // A folding still unknown is learned from the target folder's names; while none can tell, the
  // disk is taken to fold, which only keeps more.
  if (foldsCase == kFsCaseUnknown) foldsCase = FsLearnCase(level.target, "");
  if (foldsCase != 0) {
    // The same name to the target: kept, as the copy keeps it.
    const std::string other = FoldedSourceName(level, name);
    if (!other.empty()) {
      sourceName = other;
      sourceKind =
          std::lower_bound(level.sourceNames.begin(), level.sourceNames.end(), other, NameBefore)
              ->kind;
      return FsAnswer::kFound;
    }
  }
  // Not listed under exactly this name: only the platform's own query, which also matches
  // names the way the platform does (without regard to case on Windows), may call it absent.
  FsEntry found;
  const FsAnswer answer = FsLookup(level.source, name, found, error);
  sourceKind = found.kind;
  return answer;
}

int HasNonAscii(const std::string& name) {
  for (char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return 1;
  }
  return 0;
}

// On a target that folds case, 1 when the disk may hold a source name of this level under the
// target entry `name`, folding letters that FoldName leaves alone: some source name with such
// letters is not on the target as it is, yet the disk finds an entry by it.
int DiskMayHoldItAs(PruneLevel& level, const std::string& name) {
  if (level.sourceState != FsAnswer::kFound || !HasNonAscii(name)) return 0;
  if (level.diskFoldsMore < 0) {
    level.diskFoldsMore = 0;
    std::vector<std::string> targetNames;
    for (const FsEntry& entry : level.entries) targetNames.push_back(entry.name);
    std::sort(targetNames.begin(), targetNames.end());
    for (const FsEntry& source : level.sourceNames) {
      if (!HasNonAscii(source.name) ||
          std::binary_search(targetNames.begin(), targetNames.end(), source.name)) {
        continue;
      }
      FsEntry found;
      FsError unanswered;  // a failed lookup keeps the entry, as a found one does
      if (FsLookup(level.target, source.name, found, unanswered) != FsAnswer::kAbsent) {
        level.diskFoldsMore = 1;
        break;
      }
    }
  }
  return level.diskFoldsMore;
}

// Hands a delete the level decided on to the job, which carries it out once the whole target is
// judged, after asking the source once more (a vanished or unplugged source must never empty the
// backup).
void DecideDelete(JobContext& job, const PruneLevel& level, const FsEntry& entry) {
  PendingDelete pending;
  pending.target = FsRelativePath(level.target, entry.name);
  pending.folder = entry.kind == FsKind::kFolder;
  // What goes with a folder counts against the guard on deleting most of the target: a wrong
  // target's one big folder is most of it. Listed here, once, and only for folders that go.
  if (pending.folder) {
    const uint64_t below = CountBelow(level.target, entry.name);
    pending.entries += below;
    job.targetEntries.fetch_add(below, std::memory_order_relaxed);
  }
  if (level.sourceState == FsAnswer::kFound) {
    pending.sourceFolder = FsRelativePath(level.source, "");
    pending.probe = entry.name;
  } else {
    pending.sourceFolder = FsRelativePath(level.sourceParent, "");
    pending.probe = level.name;
    pending.belowFile = 1;
  }
  HoldDelete(job, std::move(pending));
}

// Notes a target entry that stays because the source could not say whether it has it.
void NoteKept(JobContext& job, FsFolder* target, const std::string& name, FailureKind why,
              const FsError& error = FsError()) {
  NoteFailure(job, MakeFailure(FailureAction::kKept, FailureSide::kTarget,
                               FsRelativePath(target, name), why, error));
}

// Lists a target folder for its level; a listing that ends early still has its entries judged.
void ListTarget(JobContext& job, PruneLevel& level) {
  FsError error;
  if (FsList(level.target, 1, 0, level.entries, error) != 0) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kTarget, level.target, "", error);
  }
  job.targetEntries.fetch_add(CountListed(job, level.entries), std::memory_order_relaxed);
  // The prune's entries count as checked too: a progress line goes on counting them and ends
  // where the summary's count does.
  ReportProgress(job, level.target);
}

// The prune's part of a walk: each target folder is listed, and the deletes of what the source
// lacks are decided; a target folder is walked against whatever the source has at its place, a
// folder or not.
struct PruneVisitor : LevelStack<PruneLevel> {
  explicit PruneVisitor(JobContext& context) : job(context), foldsCase(context.traits.foldsCase) {}

  int GoesOn() { return !Stopped(job); }

  void Enter(size_t depth, const WalkPair& pair) {
    PruneLevel& level = levels[depth];
    level.sourceState = pair.source != nullptr ? FsAnswer::kFound : FsAnswer::kAbsent;
    level.sourceParent = depth > 0 ? levels[depth - 1].source : nullptr;
    level.sourceNames.clear();
    level.sourceListed = 0;
    level.sourceFolded.clear();
    level.diskFoldsMore = -1;
    ListTarget(job, level);
  }

  WalkStep Visit(size_t depth, size_t index, WalkPair& child) {
    PruneLevel& level = levels[depth];
    const FsEntry& entry = level.entries[index];
    std::string sourceName;
    FsKind sourceKind = FsKind::kFile;
    FsError error;
    const FsAnswer answer =
        SourceAnswer(level, entry.name, foldsCase, sourceName, sourceKind, error);
    if (answer == FsAnswer::kFailed) {
      // Unknown: neither deleted nor looked into.
      NoteKept(job, level.target, entry.name, FailureKind::kSourceUnreadable, error);
      return WalkStep::kPassed;
    }
    if (answer == FsAnswer::kAbsent) {
      if (foldsCase == 0 || !DiskMayHoldItAs(level, entry.name)) DecideDelete(job, level, entry);
      return WalkStep::kPassed;
    }
    if (entry.kind != FsKind::kFolder) return WalkStep::kPassed;
    if (job.dryRun && PlannedGone(job, FsRelativePath(level.target, entry.name))) {
      return WalkStep::kPassed;
    }
    // Both sides have the name: walk the target folder against whatever the source has there.
    const FsAnswer targetState = FsOpenChild(level.target, entry.name, &child.target, error);
    if (targetState != FsAnswer::kFound) {
      if (targetState == FsAnswer::kFailed) {
        NoteFsFailure(job, FailureAction::kList, FailureSide::kTarget, level.target, entry.name,
                      error);
      }
      return WalkStep::kPassed;
    }
    // A source file or link there leaves the child's source null: nothing can exist below it, and
    // such a pair stays with this thread, as its absences are confirmed in this level's folder.
    if (FsOpenChild(level.source, sourceName, &child.source, error) == FsAnswer::kFailed) {
      NoteKept(job, level.target, entry.name, FailureKind::kSourceUnreadable, error);
      ClosePair(child);
      return WalkStep::kPassed;
    }
    // Judged whatever the source shows there: a volume mounted in a folder shows as a link on
    // Windows, and with its volume away it holds nothing either.
    if (!job.unmountedFolders.empty() &&
        InUnmountedFolder(job, FsRelativePath(level.source, sourceName))) {
      NoteUnmounted(job, FsRelativePath(child.target, ""));
      ClosePair(child);
      return WalkStep::kPassed;
    }
    // Where links are passed over, the source's link (a junction, a volume mounted there) backs
    // nothing up in its place: what the backup holds there stays.
    if (sourceKind == FsKind::kLink && !job.traits.keepsLinks) {
      ClosePair(child);
      return WalkStep::kPassed;
    }
    LevelAt(depth + 1).name = sourceName;
    return WalkStep::kChild;
  }

  // The root level: listed, and nothing deleted where the source holds nothing at all. 0 when
  // the walk stops there.
  int EnterRoot() {
    PruneLevel& level = LevelAt(0);
    level.target = job.target;
    level.source = job.source;
    ListTarget(job, level);
    if (HoldsEntries(level.entries, 1) && ListSource(level) == 0 &&
        !HoldsEntries(level.sourceNames, 0)) {
      NoteKept(job, job.target, "", FailureKind::kSourceEmpty);
      return 0;
    }
    return 1;
  }

  JobContext& job;
  int foldsCase;
};

}  // namespace

void PruneTarget(JobContext& job) {
  if (!RootsInPlace(job)) return;
  if (InUnmountedFolder(job, "")) {
    NoteUnmounted(job, "");
    return;
  }
  PruneVisitor visitor(job);
  if (visitor.EnterRoot()) {
    WalkTree(job, visitor);
  }
}
