#include "engine/job.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/job_context.h"
#include "engine/paths.h"
#include "engine/prune.h"
#include "engine/tree_copy.h"

void JobEvents::OnRootsPinned(JobOrder&) {}
void JobEvents::OnFailure(const Failure&) {}
void JobEvents::OnProgress(const JobCounts&, const std::string&) {}
int JobEvents::ConfirmDeletes(const DeleteReport&, uint64_t, uint64_t) {
  return 0;
}

// Between two progress reports: often enough for a line redrawn a few times a second.
static const int64_t kProgressEveryMs = 100;
// Folders up to this deep have their path built for every report.
static const int kShortPathLevels = 32;

int Stopped(const JobContext& job) {
  return StopRequested(*job.stop) || job.rootMoved.load(std::memory_order_relaxed);
}

void NoteFailure(JobContext& job, const Failure& failure) {
  std::lock_guard<std::mutex> hold(job.lock);
  if (RecordFailure(job.failures, failure) && job.events != nullptr) job.events->OnFailure(failure);
}

void NoteFailure(JobContext& job, FailureAction action, FailureSide side, const std::string& path,
                 FailureKind kind) {
  NoteFailure(job, MakeFailure(action, side, path, kind));
}

void NotePassedOver(JobContext& job, FailureSide side, const std::string& path, FailureKind kind) {
  std::lock_guard<std::mutex> hold(job.lock);
  RecordFailure(job.passedOver, MakeFailure(FailureAction::kCopy, side, path, kind));
}

void NoteFsFailure(JobContext& job, FailureAction action, FailureSide side, FsFolder* folder,
                   const std::string& name, const FsError& error) {
  NoteFailure(
      job, FsFailure(action, side, folder == nullptr ? name : FsRelativePath(folder, name), error));
}

static int InPlace(JobContext& job, FsFolder* folder, FailureSide side) {
  if (folder == nullptr || FsRootInPlace(folder)) return 1;
  // Told once, by the thread that found it first.
  if (job.rootMoved.exchange(1) == 0) {
    NoteFailure(job, FailureAction::kStopped, side, "", FailureKind::kRootMoved);
  }
  return 0;
}

int RootsInPlace(JobContext& job) {
  if (Stopped(job)) return 0;
  return InPlace(job, job.source, FailureSide::kSource) &&
                 InPlace(job, job.target, FailureSide::kTarget)
             ? 1
             : 0;
}

void ClosePair(WalkPair& pair) {
  FsClose(pair.target);
  FsClose(pair.source);
  pair = WalkPair();
}

uint64_t CountListed(JobContext& job, const std::vector<FsEntry>& entries) {
  JobCounts listed;
  for (const FsEntry& entry : entries) {
    if (!IsDotName(entry.name)) ++listed.entriesChecked;
  }
  AddToCounts(job, listed);
  return listed.entriesChecked;
}

void NotePlanned(JobContext& job, PlanAction action, const std::string& path, int folder) {
  std::lock_guard<std::mutex> hold(job.lock);
  job.plan.push_back(PlannedAction{action, path, folder, DeleteGuard::kNone});
}

void NoteDeleted(JobContext& job, const std::string& path, int folder) {
  const uint64_t removed = FsTakeDeletedCount();
  std::lock_guard<std::mutex> hold(job.lock);
  ++job.counts.entriesDeleted;
  RecordDelete(job.deletes, DeletedEntry{path, folder, removed == 0 ? 1 : removed});
}

void AddToCounts(JobContext& job, const JobCounts& done) {
  std::lock_guard<std::mutex> hold(job.lock);
  job.counts.entriesChecked += done.entriesChecked;
  job.counts.filesCopied += done.filesCopied;
  job.counts.bytesCopied += done.bytesCopied;
  job.counts.foldersCreated += done.foldersCreated;
  job.counts.entriesDeleted += done.entriesDeleted;
}

void ReportProgress(JobContext& job, FsFolder* source) {
  if (job.events == nullptr) return;
  // The relative path costs as much as the folder is deep: a deep one's is built a few times a
  // second at most, so a deep tree's walk stays linear; the reports in between name the folder
  // built last.
  int fresh = FsPathIsShort(source, kShortPathLevels);
  if (!fresh) {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    int64_t last = job.progressAt.load(std::memory_order_relaxed);
    fresh = now - last >= kProgressEveryMs &&
            job.progressAt.compare_exchange_strong(last, now, std::memory_order_relaxed);
  }
  const std::string folder = fresh ? FsRelativePath(source, "") : std::string();
  std::lock_guard<std::mutex> hold(job.lock);
  if (fresh) job.progressFolder = folder;
  job.events->OnProgress(job.counts, job.progressFolder);
}

void NoteDiskFull(JobContext& job) {
  if (job.diskFull.exchange(1) != 0) return;
  NoteFailure(job, FailureAction::kStopped, FailureSide::kTarget, "", FailureKind::kDiskFull);
}

static FsFolder* OpenRoot(JobContext& job, const std::string& text, FailureSide side,
                          int& refused) {
  std::string path = text;
  EnsureTrailingSeparator(path);
  FsError error;
  FsFolder* root = FsOpenRoot(path, error);
  refused = root == nullptr && error.kind == FailureKind::kLinkRefused;
  if (root == nullptr && !refused) {
    NoteFsFailure(job, FailureAction::kList, side, nullptr, "", error);
  }
  return root;
}

// The end of a job that was not stopped by the user: reports a root that moved even when nothing
// was to be written, then makes what the job wrote durable on the target's disk.
static void Finish(JobContext& job, int flush) {
  if (StopRequested(*job.stop) || job.target == nullptr) return;
  if (!Stopped(job)) RootsInPlace(job);
  // One flush of the whole file system is far cheaper than one per file, and covers the folders
  // created and the entries deleted as well.
  FsError error;
  if (flush && !job.dryRun && FsSync(job.target, error) != 0) {
    NoteFailure(job, MakeFailure(FailureAction::kCopy, FailureSide::kTarget, "",
                                 FailureKind::kNotDurable, error));
  }
}

// Times of entries the target holds looked at, at most, to settle what a disk of unknown
// resolution stores: enough to see an odd second or a fraction on any disk that stores them.
static const size_t kTimesSampled = 256;

// On a target whose resolution its type does not tell, learns from the times it stores what it
// can't be, before any walk: the top folder's entries, then those of its subfolders, one level
// down. What the walks then read is the same for every thread.
static void SettleTimeRule(JobContext& job) {
  if (job.rule.unit != 0) return;
  // What can't be read teaches nothing; the walks report it.
  FsError ignored;
  std::vector<FsEntry> top;
  if (FsList(job.target, 0, 1, top, ignored) != 0) return;
  size_t seen = 0;
  for (const FsEntry& entry : top) {
    if (IsDotName(entry.name)) continue;
    if (entry.statusRead && entry.kind != FsKind::kFolder && seen++ < kTimesSampled)
      LearnFromStoredTime(job.rule, entry.time);
  }
  for (const FsEntry& folder : top) {
    if (seen >= kTimesSampled) break;
    if (folder.kind != FsKind::kFolder || IsDotName(folder.name)) continue;
    FsFolder* child = nullptr;
    if (FsOpenChild(job.target, folder.name, &child, ignored) != FsAnswer::kFound) continue;
    std::vector<FsEntry> entries;
    if (FsList(child, 0, 1, entries, ignored) == 0) {
      for (const FsEntry& entry : entries) {
        if (entry.statusRead && entry.kind != FsKind::kFolder && !IsDotName(entry.name) &&
            seen++ < kTimesSampled)
          LearnFromStoredTime(job.rule, entry.time);
      }
    }
    FsClose(child);
  }
}

// Folders worked on at once where neither the caller nor the disks say: the walk mostly waits on
// the disk for metadata, so a few more than the processor's threads keep more requests in flight.
static int ThreadsByProcessor() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(4 * cores, 4u, 16u));
}

static int ThreadsFor(const JobOrder& order, JobContext& job) {
  // Learning the disk's folding of case takes the job's writes in their order.
  if (job.traits.foldsCase == kFsCaseUnknown) return 1;
  int threads = order.threads;
  const char* forced = std::getenv("PLIVEX_THREADS");
  if (threads <= 0 && forced != nullptr) threads = std::atoi(forced);
  if (threads <= 0) {
    threads = ThreadsByProcessor();
    const int disks = FsParallelism(job.source, job.target);
    if (disks > 0) threads = std::min(threads, disks);
  }
  return std::clamp(threads, 1, 64);
}

static JobEnd EndOf(const JobContext& job) {
  if (StopRequested(*job.stop)) return JobEnd::kStoppedByUser;
  if (job.rootMoved.load()) return JobEnd::kRootMoved;
  return job.diskFull ? JobEnd::kDiskFull : JobEnd::kDone;
}

JobResult RunJob(JobOrder order, JobEvents* events) {
  JobStop unstoppable;
  JobContext job;
  job.stop = order.stop != nullptr ? order.stop : &unstoppable;
  job.events = events;
  // Both roots are pinned before anything else: from here on no walk opens a folder by its path.
  JobResult result;
  job.source = OpenRoot(job, order.source, FailureSide::kSource, result.sourceRefused);
  job.target = OpenRoot(job, order.target, FailureSide::kTarget, result.targetRefused);
  if (result.sourceRefused || result.targetRefused) {
    // Not a failed job: one that must not run at all, and nothing was touched.
    FsClose(job.source);
    FsClose(job.target);
    result.end = JobEnd::kRefused;
    return result;
  }
  if (events != nullptr) events->OnRootsPinned(order);
  job.synchronize = order.synchronize;
  job.dryRun = order.dryRun;
  job.confirmDeletes = order.confirmDeletes;
  job.unmountedFolders = order.unmountedFolders;
  std::sort(job.unmountedFolders.begin(), job.unmountedFolders.end());
  if (job.source != nullptr && job.target != nullptr && RootsInPlace(job)) {
    job.traits = FsTraitsOf(job.target);
    job.rule = TimeRuleFor(job.traits);
    SettleTimeRule(job);
    job.pool.threads = FsFitDescriptors(ThreadsFor(order, job));
    CopyChangedFiles(job);
    if (!Stopped(job)) CopyTree(job);
    if (!Stopped(job) && job.synchronize) PruneTarget(job);
    if (!Stopped(job)) CarryOutDeletes(job);
  }
  Finish(job, order.flush);
  FsClose(job.source);
  FsClose(job.target);
  result.end = EndOf(job);
  SortFailures(job.failures.report);
  result.failures = std::move(job.failures.report);
  SortFailures(job.passedOver.report);
  result.passedOver = std::move(job.passedOver.report);
  result.counts = job.counts;
  result.threads = job.pool.threads;
  result.ownersLost = job.traits.ownersLost;
  SortDeletes(job.deletes);
  SortDeletes(job.held);
  result.deletes = std::move(job.deletes);
  result.held = std::move(job.held);
  result.heldNotMounted = job.heldNotMounted;
  result.heldMostOfTarget = job.heldMostOfTarget;
  result.targetEntries = job.targetEntries.load();
  SortPlan(job.plan);
  result.plan = std::move(job.plan);
  return result;
}
