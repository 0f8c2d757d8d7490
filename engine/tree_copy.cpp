#include "engine/tree_copy.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/fold_name.h"
#include "engine/fs.h"
#include "engine/job_context.h"
#include "engine/paths.h"
#include "engine/walker.h"
#include "engine/write_time.h"

namespace {

// One folder pair of the walk, with the source folder's listing read once into memory: it
// serves the files pass and then the subfolders pass, and no listing stays open below it.
struct CopyLevel : WalkLevel {
  // On a target that folds case: for each entry, the index of the entry that the target keeps of
  // all those whose names fold alike (itself, mostly), and the target's names by folded form.
  std::vector<size_t> kept;
  FoldedNames targetNames;
  int foldedListed = 0;
  // The target folder's listing, read once per visit (none of a folder the job has just created),
  // and its names sorted when the listing was whole.
  int created = 0;
  std::vector<FsEntry> targetEntries;
  int targetListed = 0;
  std::vector<std::string> listedNames;
  int listedWhole = 0;
};

// For each entry the index of the one copied of the names that fold to its name: the last in
// listing order, as it is the one a copy of each in turn would leave. Special files are never
// copied, so they are no one's twin.
std::vector<size_t> KeptOfTwins(const std::vector<FsEntry>& entries) {
  std::vector<std::pair<std::string, size_t>> folded;
  folded.reserve(entries.size());
  std::vector<size_t> kept(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    kept[i] = i;
    if (entries[i].kind != FsKind::kOther) folded.emplace_back(FoldName(entries[i].name), i);
  }
  std::sort(folded.begin(), folded.end());
  for (size_t end = 0, begin = 0; begin < folded.size(); begin = end) {
    for (end = begin; end < folded.size() && folded[end].first == folded[begin].first;) ++end;
    for (size_t i = begin; i < end; ++i) kept[folded[i].second] = folded[end - 1].second;
  }
  return kept;
}

// 1 for an entry left out because another source name is the same name on the target. Only
// where the disk folds case, or may: a disk known to tell cases apart takes every name.
int LeftOutTwin(const JobContext& job, const std::vector<size_t>& kept, size_t index) {
  return job.traits.foldsCase != 0 && !kept.empty() && kept[index] != index;
}

// Notes a source entry left out as a twin.
void NoteTwin(JobContext& job, CopyLevel& level, const std::vector<FsEntry>& entries, size_t index,
              const std::vector<size_t>& kept) {
  Failure failure = MakeFailure(
      FailureAction::kCopy, FailureSide::kSource, FsRelativePath(level.source, entries[index].name),
      job.traits.foldsCase == kFsCaseUnknown ? FailureKind::kTwinCaseUnknown : FailureKind::kTwin);
  failure.name = entries[kept[index]].name;
  NoteFailure(job, failure);
}

// While the folding of case is unknown, learns it from a name the walk has just written.
void LearnFrom(JobContext& job, CopyLevel& level, const std::string& written) {
  // A preview's folder still to be created has nothing to learn from.
  if (job.traits.foldsCase == kFsCaseUnknown && level.target != nullptr) {
    job.traits.foldsCase = FsLearnCase(level.target, written);
  }
}

const std::vector<FsEntry>& TargetEntries(CopyLevel& level) {
  if (!level.targetListed) {
    level.targetListed = 1;
    // A listing that fails leaves names unmatched and leftovers in place; the copy then goes by
    // exact names, and its own lookups and writes report what the folder refuses.
    FsError unread;
    level.listedWhole =
        level.created || FsList(level.target, 0, 0, level.targetEntries, unread) == 0;
    for (const FsEntry& entry : level.targetEntries) level.listedNames.push_back(entry.name);
    std::sort(level.listedNames.begin(), level.listedNames.end());
  }
  return level.targetEntries;
}

// 1 when the target folder surely lacks the name: its whole listing does not hold it, and the
// disk finds entries by their listed names only. One listing then answers for every new file.
int KnownAbsent(JobContext& job, CopyLevel& level, const std::string& name) {
  if (!job.traits.exactLookups && !level.created) return 0;
  TargetEntries(level);
  return level.listedWhole &&
         !std::binary_search(level.listedNames.begin(), level.listedNames.end(), name);
}

// The name the target holds a file (or link) under for `name` in any letter case; empty when it
// holds none.
std::string TargetSpelling(CopyLevel& level, const std::string& name) {
  if (!level.foldedListed) {
    level.foldedListed = 1;
    // Folders are never renamed (see CopyTree), so only the other entries count.
    for (const FsEntry& entry : TargetEntries(level)) {
      if (entry.kind != FsKind::kFolder)
        level.targetNames.emplace_back(FoldName(entry.name), entry.name);
    }
    SortFoldedNames(level.targetNames);
  }
  return FindFoldedName(level.targetNames, name);
}

// Deletes what killed copies left in the level's target folder, each time the walk comes by: a
// file or link under a name that only MakeTempName makes, which the source folder does not have.
// An entry the source has is the user's, whatever its name, and is backed up like any other.
void RemoveLeftovers(JobContext& job, CopyLevel& level, const std::vector<FsEntry>& sourceEntries) {
  for (const FsEntry& entry : TargetEntries(level)) {
    if (entry.kind == FsKind::kFolder || !IsTempName(entry.name)) continue;
    const auto same = [&entry](const FsEntry& source) { return source.name == entry.name; };
    if (std::any_of(sourceEntries.begin(), sourceEntries.end(), same)) continue;
    if (job.dryRun || !RootsInPlace(job)) return;
    FsError error;
    if (FsDelete(level.target, entry.name, error) != 0) {
      NoteFsFailure(job, FailureAction::kDelete, FailureSide::kTarget, level.target, entry.name,
                    error);
    }
  }
}

// On a target that folds case, gives the target's file of the name the source's spelling.
void MatchSpelling(JobContext& job, CopyLevel& level, const std::string& name) {
  if (job.traits.foldsCase != 1) return;
  const std::string stored = TargetSpelling(level, name);
  if (stored.empty() || stored == name) return;
  if (job.dryRun || !RootsInPlace(job)) return;
  FsError error;
  if (FsRenameCase(level.target, stored, name, error) != 0) {
    Failure failure =
        MakeFailure(FailureAction::kCopy, FailureSide::kSource, FsRelativePath(level.source, name),
                    FailureKind::kCaseKept, error);
    failure.name = stored;
    NoteFailure(job, failure);
  }
}

// Notes a copy (or a matching of owner and bits) of the entry `name` of the level that failed,
// naming the side that refused: the source that could not be read or the target that could not
// be written.
void NoteCopyFailure(JobContext& job, CopyLevel& level, const std::string& name,
                     const FsError& error) {
  FsFolder* folder = error.side == FailureSide::kTarget ? level.target : level.source;
  NoteFsFailure(job, FailureAction::kCopy, error.side, folder, name, error);
}

const int kKindChanged = 2;

// Copy decision: 1 copies (no counterpart, or the source later at the target's resolution),
// kKindChanged when the target's entry is of another kind, which no time can settle.
int CopyDecision(JobContext& job, CopyLevel& level, const FsEntry& source, FsEntry& counterpart) {
  // A failed lookup counts as no counterpart, as a missing one does: the copy is tried and fails
  // on its own if the target can't take it.
  FsError error;
  if (FsLookup(level.target, source.name, counterpart, error) != FsAnswer::kFound) return 1;
  if (counterpart.kind != source.kind) return kKindChanged;
  return CompareWriteTimes(source.time, counterpart.time, job.rule);
}

// Notes a target entry that stays although the source has an entry of another kind there.
void NoteKindKept(JobContext& job, FsFolder* target, const std::string& name, FsKind targetKind,
                  FsKind sourceKind) {
  Failure failure = MakeFailure(FailureAction::kKept, FailureSide::kTarget,
                                FsRelativePath(target, name), FailureKind::kKindDiffers);
  failure.targetKind = targetKind;
  failure.sourceKind = sourceKind;
  NoteFailure(job, failure);
}

// Deletes the target's entry of another kind so that the source's can take its place, with the
// prune's guards: both roots in place, and the source still has its entry, of that kind. 1 when
// the name is free.
int MakeWayForKind(JobContext& job, const CopyLevel& level, const std::string& name,
                   FsKind sourceKind, int targetFolder) {
  const std::string path = FsRelativePath(level.target, name);
  if (job.dryRun) {
    NotePlanned(job, PlanAction::kDelete, path, targetFolder);
    if (targetFolder) NotePlanGone(job, path);
    AddToCounts(job, JobCounts{.entriesDeleted = 1});
    return 1;
  }
  if (!RootsInPlace(job)) return 0;
  FsEntry now;
  FsError error;
  // Changed since it was listed (or unreadable now): the next run judges it afresh.
  if (FsLookup(level.source, name, now, error) != FsAnswer::kFound || now.kind != sourceKind) {
    return 0;
  }
  FsTakeDeletedCount();
  if (FsDelete(level.target, name, error) != 0) {
    NoteFsFailure(job, FailureAction::kDelete, FailureSide::kTarget, level.target, name, error);
    return 0;
  }
  NoteDeleted(job, path, targetFolder);
  return 1;
}

// Settles a kind change of a source file or link: 1 when the copy may go ahead.
int SettleKindChange(JobContext& job, const CopyLevel& level, const FsEntry& entry,
                     const FsEntry& counterpart) {
  if (!job.synchronize) {
    NoteKindKept(job, level.target, entry.name, counterpart.kind, entry.kind);
    return 0;
  }
  // Anything but a folder is replaced by the copy's own rename, in one step.
  return counterpart.kind != FsKind::kFolder ||
         MakeWayForKind(job, level, entry.name, entry.kind, 1);
}

// Gives an entry that needs no copy the owner and bits a copy would get now (a backup made by an
// earlier version may differ); from the statuses already read, so a rescan costs nothing more.
// 1 when only a fresh copy can.
int KeepAttributes(JobContext& job, CopyLevel& level, const FsEntry& entry,
                   const FsEntry& counterpart) {
  if (FsAttributesMatch(level.source, level.target, entry, counterpart)) return 0;
  if (job.dryRun || !RootsInPlace(job)) return 0;
  FsError error;
  const int result = FsMatchAttributes(level.source, entry, level.target, error);
  if (result == -1 && !Stopped(job) && RootsInPlace(job)) {
    NoteCopyFailure(job, level, entry.name, error);
  }
  return result == kFsCopyAgain;
}

// Gives a folder pair's target the owner and bits of its source (see FsMatchFolder).
void MatchFolder(JobContext& job, CopyLevel& level, int created) {
  if (job.dryRun) return;
  FsError error;
  if (FsMatchFolder(level.source, level.target, created, error) == 0 || Stopped(job)) return;
  if (RootsInPlace(job)) NoteCopyFailure(job, level, "", error);
}

// The twins of a listing on a target that folds case or may (see KeptOfTwins); empty on any other.
std::vector<size_t> TwinsOf(const JobContext& job, const std::vector<FsEntry>& entries) {
  return job.traits.foldsCase != 0 ? KeptOfTwins(entries) : std::vector<size_t>();
}

// Reads the status of a listed file or link where its listing did not: 1 to go on, 0 when it is
// gone or no longer of its listed kind (the next run judges what is there then).
int ReadStatus(JobContext& job, CopyLevel& level, FsEntry& entry) {
  if (entry.statusRead) return 1;
  const FsKind listed = entry.kind;
  FsError error;
  const FsAnswer answer = FsLookup(level.source, entry.name, entry, error);
  if (answer == FsAnswer::kFailed) {
    NoteFsFailure(job, FailureAction::kCopy, FailureSide::kSource, level.source, entry.name, error);
  }
  return answer == FsAnswer::kFound && entry.kind == listed;
}

// Copies one source file or link where the target lacks it or holds an older one.
void CopyEntry(JobContext& job, CopyLevel& level, const FsEntry& listed) {
  FsEntry entry = listed;
  FsEntry counterpart;
  MatchSpelling(job, level, entry.name);
  // A name the target surely lacks is copied straight away: the copy takes the source's status
  // from the file it opens, so nothing is read twice.
  int decision = 1;
  if (!KnownAbsent(job, level, entry.name)) {
    if (!ReadStatus(job, level, entry)) return;
    decision = CopyDecision(job, level, entry, counterpart);
  }
  if (decision == kKindChanged && !SettleKindChange(job, level, entry, counterpart)) return;
  if (decision != 1 && decision != kKindChanged &&
      !KeepAttributes(job, level, entry, counterpart)) {
    return;
  }
  if (job.dryRun) {
    NotePlanned(job, PlanAction::kCopy, FsRelativePath(level.source, entry.name), 0);
    AddToCounts(job, JobCounts{.filesCopied = 1, .bytesCopied = static_cast<uint64_t>(entry.size)});
    return;
  }
  FsError error;
  const int copied = FsCopy(level.source, entry, level.target, *job.stop, error);
  if (copied == kFsCopyWithoutStreams) {
    NotePassedOver(job, FailureSide::kSource, FsRelativePath(level.source, entry.name),
                   FailureKind::kStreamsDropped);
  }
  if (copied == 0 || copied == kFsCopyWithoutStreams) {
    AddToCounts(job, JobCounts{.filesCopied = 1, .bytesCopied = static_cast<uint64_t>(entry.size)});
    LearnFrom(job, level, entry.name);
  } else if (copied == -1 && !Stopped(job)) {
    // A copy cut short by a stop is the stop's doing, not a failure.
    if (!RootsInPlace(job)) return;
    if (FsIsDiskFull(error)) {
      NoteDiskFull(job);
      return;
    }
    if (error.kind == FailureKind::kNoLinks) {
      NotePassedOver(job, FailureSide::kSource, FsRelativePath(level.source, entry.name),
                     FailureKind::kNoLinks);
      return;
    }
    NoteCopyFailure(job, level, entry.name, error);
  }
}

// The files of one folder pair, from its listing and its twins.
void CopyFilesOf(JobContext& job, CopyLevel& level, const std::vector<FsEntry>& entries,
                 const std::vector<size_t>& kept) {
  CountListed(job, entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    const FsEntry& entry = entries[i];
    if (Stopped(job) || job.diskFull) return;
    // Pipes, sockets and devices have no contents to back up: passed over, never opened.
    if (entry.kind == FsKind::kFolder || entry.kind == FsKind::kOther) continue;
    if (entry.kind == FsKind::kLink && !job.traits.keepsLinks) {
      NotePassedOver(job, FailureSide::kSource, FsRelativePath(level.source, entry.name),
                     FailureKind::kLinkNotFollowed);
      continue;
    }
    if (LeftOutTwin(job, kept, i)) {
      NoteTwin(job, level, entries, i, kept);
      continue;
    }
    CopyEntry(job, level, entry);
  }
}

FsFolder* OpenTargetFolder(JobContext& job, CopyLevel& level, const std::string& name,
                           int* created);

// On a disk whose folding of case is not known yet, learns it before any twin of the listing is
// judged: from the names the target folder holds, else from writing first the one twin that is
// copied either way (the kept one). While it stays unknown, twins are noted, never dropped.
void SettleCase(JobContext& job, CopyLevel& level, const std::vector<FsEntry>& entries,
                std::vector<size_t>& kept) {
  if (job.traits.foldsCase != kFsCaseUnknown) return;
  size_t twin = 0;
  while (twin < kept.size() && kept[twin] == twin) ++twin;
  if (twin == kept.size()) return;
  LearnFrom(job, level, "");
  const FsEntry& first = entries[kept[twin]];
  if (job.traits.foldsCase == kFsCaseUnknown && first.kind == FsKind::kFolder) {
    int created = 0;
    FsFolder* made = OpenTargetFolder(job, level, first.name, &created);
    if (made != nullptr && created) {
      // Its own owner and bits now, as the walk would give them when it enters it.
      CopyLevel madeLevel;
      FsError error;
      FsOpenChild(level.source, first.name, &madeLevel.source, error);
      madeLevel.target = made;
      if (madeLevel.source != nullptr) MatchFolder(job, madeLevel, created);
      FsClose(madeLevel.source);
    }
    FsClose(made);
  } else if (job.traits.foldsCase == kFsCaseUnknown) {
    CopyEntry(job, level, first);
  }
  if (job.traits.foldsCase == 0) kept.clear();
}

// Starts a level on a fresh folder pair whose source listing is read.
void ResetLevel(JobContext& job, CopyLevel& level) {
  level.next = 0;
  level.targetNames.clear();
  level.foldedListed = 0;
  level.targetEntries.clear();
  level.targetListed = 0;
  level.listedNames.clear();
  level.listedWhole = 0;
  level.kept = TwinsOf(job, level.entries);
}

// Reads the level's listing and copies its files.
void EnterLevel(JobContext& job, CopyLevel& level, int trimmed) {
  FsError error;
  const int listed = FsList(level.source, trimmed, 0, level.entries, error);
  if (listed != 0) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, level.source, "", error);
  }
  ResetLevel(job, level);
  SettleCase(job, level, level.entries, level.kept);
  if (FsTrimChangesListing(level.source)) {
    std::vector<FsEntry> asGiven;
    if (FsList(level.source, 0, 0, asGiven, error) != 0) {
      NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, level.source, "", error);
    } else {
      RemoveLeftovers(job, level, asGiven);
    }
    std::vector<size_t> twins = TwinsOf(job, asGiven);
    SettleCase(job, level, asGiven, twins);
    CopyFilesOf(job, level, asGiven, twins);
  } else {
    // Only a whole listing tells which names the source lacks.
    if (listed == 0) RemoveLeftovers(job, level, level.entries);
    CopyFilesOf(job, level, level.entries, level.kept);
  }
  ReportProgress(job, level.source);
}

// Opens the target's counterpart of a source subfolder, creating it when the target lacks the
// name (and then setting *created); null when there is no folder to fill.
// A preview's folder to be created: noted, and walked with no target folder (null) below it.
FsFolder* PlanCreate(JobContext& job, CopyLevel& level, const std::string& name, int* created) {
  NotePlanned(job, PlanAction::kCreate, FsRelativePath(level.source, name), 1);
  AddToCounts(job, JobCounts{.foldersCreated = 1});
  *created = 1;
  return nullptr;
}

FsFolder* OpenTargetFolder(JobContext& job, CopyLevel& level, const std::string& name,
                           int* created) {
  FsFolder* target = level.target;
  FsFolder* folder = nullptr;
  if (target == nullptr) return PlanCreate(job, level, name, created);
  // Mostly the folder is there already: opening it is the only query then.
  FsError error;
  const FsAnswer state = FsOpenChild(target, name, &folder, error);
  if (state == FsAnswer::kFound) return folder;
  if (state == FsAnswer::kFailed) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kTarget, target, name, error);
    return nullptr;
  }
  // No folder of that name: there may be a file, link or special file in its place.
  FsEntry there;
  const FsAnswer lookup = FsLookup(target, name, there, error);
  if (lookup == FsAnswer::kFailed) {
    NoteFsFailure(job, FailureAction::kCreate, FailureSide::kTarget, target, name, error);
    return nullptr;
  }
  if (lookup == FsAnswer::kFound && there.kind != FsKind::kFolder) {
    if (!job.synchronize) {
      NoteKindKept(job, target, name, there.kind, FsKind::kFolder);
      return nullptr;
    }
    if (!MakeWayForKind(job, level, name, FsKind::kFolder, 0)) return nullptr;
  }
  if (job.dryRun) return PlanCreate(job, level, name, created);
  if (!RootsInPlace(job)) return nullptr;
  if (FsCreateFolder(target, name, error) != 0) {
    if (FsIsDiskFull(error)) {
      NoteDiskFull(job);
    } else {
      NoteFsFailure(job, FailureAction::kCreate, FailureSide::kTarget, target, name, error);
    }
    return nullptr;
  }
  *created = 1;
  AddToCounts(job, JobCounts{.foldersCreated = 1});
  LearnFrom(job, level, name);
  const FsAnswer opened = FsOpenChild(target, name, &folder, error);
  if (opened == FsAnswer::kFailed) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kTarget, target, name, error);
  }
  if (opened == FsAnswer::kAbsent) {
    // No error of the system's to tell: another program took the name away at once.
    NoteFailure(job, FailureAction::kCreate, FailureSide::kTarget, FsRelativePath(target, name),
                FailureKind::kNewFolderGone);
  }
  return folder;
}

// The copy's part of a walk: at each folder pair the target folder gets its owner and bits, then
// the files, then the subfolders are walked, each created in the target where it lacks one.
struct CopyVisitor : LevelStack<CopyLevel> {
  explicit CopyVisitor(JobContext& context) : job(context) {}

  int GoesOn() { return !Stopped(job) && !job.diskFull; }

  void Enter(size_t depth, const WalkPair& pair) {
    CopyLevel& level = levels[depth];
    level.created = pair.created;
    MatchFolder(job, level, pair.created);
    EnterLevel(job, level, 1);
  }

  WalkStep Visit(size_t depth, size_t index, WalkPair& child) {
    CopyLevel& level = levels[depth];
    const FsEntry& entry = level.entries[index];
    if (entry.kind != FsKind::kFolder) return WalkStep::kPassed;
    if (LeftOutTwin(job, level.kept, index)) {
      NoteTwin(job, level, level.entries, index, level.kept);
      return WalkStep::kPassed;
    }
    // A folder keeps the target's spelling: a FUSE FAT driver loses the contents of a folder it
    // renames, and the disk finds it by either spelling.
    child.target = OpenTargetFolder(job, level, entry.name, &child.created);
    if (child.target == nullptr && !(job.dryRun && child.created)) return WalkStep::kPassed;
    FsError error;
    const FsAnswer sourceState = FsOpenChild(level.source, entry.name, &child.source, error);
    if (sourceState != FsAnswer::kFound) {
      // Absent: gone or replaced by a link since the listing, nothing to copy.
      if (sourceState == FsAnswer::kFailed) {
        const int foreign = error.kind == FailureKind::kForeignMount;
        NoteFsFailure(job, foreign ? FailureAction::kKept : FailureAction::kList,
                      FailureSide::kSource, level.source, entry.name, error);
      }
      ClosePair(child);
      return WalkStep::kPassed;
    }
    return WalkStep::kChild;
  }

  JobContext& job;
};

}  // namespace

void CopyChangedFiles(JobContext& job) {
  if (!RootsInPlace(job)) return;
  CopyLevel level;
  level.source = job.source;
  level.target = job.target;
  // A listing that ends early still has the entries read before it ended handled.
  FsError error;
  if (FsList(level.source, 0, 0, level.entries, error) != 0) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, level.source, "", error);
  } else {
    RemoveLeftovers(job, level, level.entries);
  }
  std::vector<size_t> twins = TwinsOf(job, level.entries);
  SettleCase(job, level, level.entries, twins);
  CopyFilesOf(job, level, level.entries, twins);
  ReportProgress(job, level.source);
}

void CopyTree(JobContext& job) {
  if (!RootsInPlace(job)) return;
  CopyVisitor visitor(job);
  CopyLevel& level = visitor.LevelAt(0);
  level.source = job.source;
  level.target = job.target;
  FsError error;
  if (FsList(job.source, 1, 0, level.entries, error) != 0) {
    NoteFsFailure(job, FailureAction::kList, FailureSide::kSource, job.source, "", error);
  }
  ResetLevel(job, level);
  SettleCase(job, level, level.entries, level.kept);
  WalkTree(job, visitor);
}
