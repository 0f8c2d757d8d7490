#include "engine/held_deletes.h"

#include <algorithm>
#include <tuple>

#include "engine/fs.h"
#include "engine/job_context.h"
#include "engine/paths.h"

namespace {

// A job deletes at least this many entries, and more than half of what the target holds,
// before it counts as one that would take most of the backup.
const uint64_t kMostOfTargetFloor = 20;

// The folders of one relative path opened from a root, one level at a time and never through a
// link, kept open so that the next path in order opens only what it does not share.
struct Chain {
  FsFolder* root = nullptr;
  std::vector<std::string> names;
  std::vector<FsFolder*> open;
};

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(kSeparator, start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

void CloseFrom(Chain& chain, size_t depth) {
  while (chain.open.size() > depth) {
    FsClose(chain.open.back());
    chain.open.pop_back();
    chain.names.pop_back();
  }
}

// The folder at the relative path; null when it is no longer a folder there (answer kAbsent) or
// can't be opened (kFailed, with the error).
FsFolder* OpenChain(Chain& chain, const std::string& path, FsAnswer& answer, FsError& error) {
  const std::vector<std::string> names = SplitPath(path);
  size_t shared = 0;
  while (shared < names.size() && shared < chain.names.size() &&
         names[shared] == chain.names[shared]) {
    ++shared;
  }
  CloseFrom(chain, shared);
  answer = FsAnswer::kFound;
  while (chain.names.size() < names.size()) {
    FsFolder* parent = chain.open.empty() ? chain.root : chain.open.back();
    FsFolder* child = nullptr;
    answer = FsOpenChild(parent, names[chain.names.size()], &child, error);
    if (answer != FsAnswer::kFound) return nullptr;
    chain.open.push_back(child);
    chain.names.push_back(names[chain.names.size()]);
  }
  return chain.open.empty() ? chain.root : chain.open.back();
}

std::string ParentOf(const std::string& path) {
  const size_t at = path.rfind(kSeparator);
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string NameOf(const std::string& path) {
  const size_t at = path.rfind(kSeparator);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string JoinRelative(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + kSeparator + name;
}

void NoteKept(JobContext& job, const std::string& path, FailureKind why,
              const FsError& error = FsError()) {
  NoteFailure(job, MakeFailure(FailureAction::kKept, FailureSide::kTarget, path, why, error));
}

// 1 when the source, asked now, still lacks the entry: its folder is where it was and the name is
// absent (below a file: the entry there is still no folder). A source that can't answer keeps it.
int StillAbsent(JobContext& job, Chain& source, const PendingDelete& pending) {
  FsAnswer reached;
  FsError error;
  FsFolder* folder = OpenChain(source, pending.sourceFolder, reached, error);
  if (folder == nullptr || !FsStillThere(folder)) {
    NoteKept(job, pending.target, FailureKind::kSourceFolderGone);
    return 0;
  }
  FsEntry entry;
  const FsAnswer answer = FsLookup(folder, pending.probe, entry, error);
  if (answer == FsAnswer::kFailed) {
    NoteKept(job, pending.target, FailureKind::kSourceUnreadable, error);
    return 0;
  }
  // Back in the source since it was judged: the next run judges it afresh.
  if (answer == FsAnswer::kAbsent) return 1;
  return pending.belowFile && entry.kind != FsKind::kFolder;
}

void DeleteAll(JobContext& job) {
  Chain target{job.target, {}, {}};
  Chain source{job.source, {}, {}};
  for (const PendingDelete& pending : job.pending) {
    if (Stopped(job) || !RootsInPlace(job)) break;
    if (!StillAbsent(job, source, pending)) continue;
    FsAnswer reached;
    FsError error;
    FsFolder* parent = OpenChain(target, ParentOf(pending.target), reached, error);
    // A target folder that went meanwhile took the entry with it.
    if (parent == nullptr) {
      if (reached == FsAnswer::kFailed) {
        NoteFailure(job,
                    FsFailure(FailureAction::kDelete, FailureSide::kTarget, pending.target, error));
      }
      continue;
    }
    FsTakeDeletedCount();
    if (FsDelete(parent, NameOf(pending.target), error) != 0) {
      NoteFsFailure(job, FailureAction::kDelete, FailureSide::kTarget, parent,
                    NameOf(pending.target), error);
      FsTakeDeletedCount();
    } else {
      NoteDeleted(job, pending.target, pending.folder);
    }
  }
  CloseFrom(target, 0);
  CloseFrom(source, 0);
}

bool PendingBefore(const PendingDelete& a, const PendingDelete& b) {
  return a.target < b.target;
}

bool PlanBefore(const PlannedAction& a, const PlannedAction& b) {
  return std::tie(a.path, a.action) < std::tie(b.path, b.action);
}

}  // namespace

uint64_t CountBelow(FsFolder* parent, const std::string& name) {
  // Depth first with one listing in memory per level: the open folders are the depth.
  struct Level {
    FsFolder* folder;
    std::vector<FsEntry> entries;
    size_t next;
  };
  uint64_t count = 0;
  std::vector<Level> levels;
  FsFolder* top = nullptr;
  FsError ignored;
  if (FsOpenChild(parent, name, &top, ignored) != FsAnswer::kFound) return 0;
  levels.push_back(Level{top, {}, 0});
  FsList(top, 0, 0, levels.back().entries, ignored);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.entries.size()) {
      FsClose(level.folder);
      levels.pop_back();
      continue;
    }
    const FsEntry& entry = level.entries[level.next++];
    if (IsDotName(entry.name)) continue;
    ++count;
    FsFolder* child = nullptr;
    if (entry.kind != FsKind::kFolder ||
        FsOpenChild(level.folder, entry.name, &child, ignored) != FsAnswer::kFound) {
      continue;
    }
    levels.push_back(Level{child, {}, 0});
    FsList(child, 0, 0, levels.back().entries, ignored);
  }
  return count;
}

int InUnmountedFolder(const JobContext& job, const std::string& sourcePath) {
  return !job.unmountedFolders.empty() &&
         std::binary_search(job.unmountedFolders.begin(), job.unmountedFolders.end(), sourcePath);
}

void NoteUnmounted(JobContext& job, const std::string& targetPath) {
  {
    std::lock_guard<std::mutex> hold(job.lock);
    ++job.heldNotMounted;
    RecordDelete(job.held, DeletedEntry{targetPath, 1, 1, DeleteGuard::kNotMounted});
    if (job.dryRun) {
      job.plan.push_back(PlannedAction{PlanAction::kKept, targetPath, 1, DeleteGuard::kNotMounted});
    }
  }
  NoteFailure(job, FailureAction::kKeptNotMounted, FailureSide::kTarget, targetPath,
              FailureKind::kNotMounted);
}

void HoldDelete(JobContext& job, PendingDelete pending) {
  // A mount point the source lacks altogether is as unmounted as an empty one.
  if (!pending.belowFile &&
      InUnmountedFolder(job, JoinRelative(pending.sourceFolder, pending.probe))) {
    NoteUnmounted(job, pending.target);
    return;
  }
  std::lock_guard<std::mutex> hold(job.lock);
  job.pending.push_back(std::move(pending));
}

void CarryOutDeletes(JobContext& job) {
  std::sort(job.pending.begin(), job.pending.end(), PendingBefore);
  uint64_t count = 0;
  for (const PendingDelete& pending : job.pending) count += pending.entries;
  const uint64_t listed = job.targetEntries.load();
  const int most = count >= kMostOfTargetFloor && 2 * count > listed;
  int hold = most && !job.confirmDeletes;
  if (hold && !job.dryRun) {
    DeleteReport asked;
    for (const PendingDelete& pending : job.pending) {
      RecordDelete(
          asked, DeletedEntry{pending.target, pending.folder, pending.entries, DeleteGuard::kNone});
    }
    SortDeletes(asked);
    if (job.events != nullptr && job.events->ConfirmDeletes(asked, count, listed)) hold = 0;
  }
  if (hold) {
    for (const PendingDelete& pending : job.pending) {
      RecordDelete(job.held, DeletedEntry{pending.target, pending.folder, pending.entries,
                                          DeleteGuard::kMostOfTarget});
      if (job.dryRun) {
        job.plan.push_back(PlannedAction{PlanAction::kKept, pending.target, pending.folder,
                                         DeleteGuard::kMostOfTarget});
      }
    }
    job.heldMostOfTarget = count;
    Failure failure = MakeFailure(FailureAction::kKeptMostOfTarget, FailureSide::kTarget, "",
                                  FailureKind::kMostOfTarget);
    failure.count = count;
    std::lock_guard<std::mutex> lock(job.lock);
    if (RecordFailure(job.failures, failure) && job.events != nullptr) {
      job.events->OnFailure(failure);
    }
  } else if (job.dryRun) {
    for (const PendingDelete& pending : job.pending) {
      job.plan.push_back(
          PlannedAction{PlanAction::kDelete, pending.target, pending.folder, DeleteGuard::kNone});
      RecordDelete(job.deletes, DeletedEntry{pending.target, pending.folder, pending.entries});
      ++job.counts.entriesDeleted;
    }
  } else {
    DeleteAll(job);
  }
  job.pending.clear();
}

void NotePlanGone(JobContext& job, const std::string& targetPath) {
  std::lock_guard<std::mutex> hold(job.lock);
  job.planGone.push_back(targetPath);
}

int PlannedGone(JobContext& job, const std::string& targetPath) {
  std::lock_guard<std::mutex> hold(job.lock);
  return std::find(job.planGone.begin(), job.planGone.end(), targetPath) != job.planGone.end();
}

void SortPlan(std::vector<PlannedAction>& plan) {
  std::sort(plan.begin(), plan.end(), PlanBefore);
}
