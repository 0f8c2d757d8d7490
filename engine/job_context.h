#pragma once
// What the walks of one job share: its roots, what the target's disk keeps, the time rule learned
// on it, the stop, and the result being filled. Made by RunJob, passed to every walk.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/fs.h"
#include "engine/held_deletes.h"
#include "engine/job.h"
#include "engine/task_pool.h"
#include "engine/write_time.h"

struct JobContext {
  // Pinned once at the start: no walk ever opens a folder by its path after that, so a path that
  // comes to lead elsewhere (an unmounted disk, a replaced folder) is never followed.
  FsFolder* source = nullptr;
  FsFolder* target = nullptr;
  FsTraits traits;
  TimeRule rule;
  int synchronize = 0;
  JobStop* stop = nullptr;  // the user's; never null while the walks run
  // Set when the job stops itself because a root no longer leads to the folder it pinned.
  std::atomic<int> rootMoved{0};
  std::atomic<int> diskFull{0};  // the target took no more data: the copy walks copy nothing more
  // The threads the tree walk shares its folders with. The target's traits and the time rule
  // are settled before it starts (a disk whose folding of case is still to be learned gets one
  // thread), so the walks only read them.
  TaskPool pool;
  // Guards what every thread adds to, and the calls to the caller's events, one at a time.
  std::mutex lock;
  JobEvents* events = nullptr;
  // When the last progress report went out (steady clock, milliseconds); the first goes at once.
  std::atomic<int64_t> progressAt{INT64_MIN / 2};
  std::string progressFolder;  // the folder named by the last report, guarded by the lock
  FailureRecord failures;
  FailureRecord passedOver;
  JobCounts counts;
  // A preview: every write is left out and noted in `plan` instead.
  int dryRun = 0;
  int confirmDeletes = 0;
  std::vector<std::string> unmountedFolders;  // sorted; see JobOrder
  // The entries of the target folders the prune listed, and the deletes it decided on, carried
  // out once the whole target is judged (see held_deletes.h).
  std::atomic<uint64_t> targetEntries{0};
  std::vector<PendingDelete> pending;
  DeleteReport deletes;
  DeleteReport held;
  uint64_t heldNotMounted = 0;
  uint64_t heldMostOfTarget = 0;
  std::vector<PlannedAction> plan;
  // A preview's target folders that the copy would delete to put a file in their place: the prune
  // does not look into them, as it would find them gone.
  std::vector<std::string> planGone;
};

// 1 once the job was stopped, by the user or by itself.
int Stopped(const JobContext& job);

// Notes one failure and tells the caller's events.
void NoteFailure(JobContext& job, const Failure& failure);
void NoteFailure(JobContext& job, FailureAction action, FailureSide side, const std::string& path,
                 FailureKind kind);

// Notes an entry the walk leaves alone on purpose: listed in the result, no failure.
void NotePassedOver(JobContext& job, FailureSide side, const std::string& path, FailureKind kind);

// Notes the failure of a file-system operation on the entry `name` of the folder (the folder
// itself for an empty name), with its answer. A null folder is the root.
void NoteFsFailure(JobContext& job, FailureAction action, FailureSide side, FsFolder* folder,
                   const std::string& name, const FsError& error);

// 1 while the job was not stopped and the paths of both roots still lead to the folders it
// pinned. Otherwise 0; a root found moved is noted, and the job stopped as a failed one.
int RootsInPlace(JobContext& job);

// Closes a folder pair a walk is done with, target first, and forgets it.
void ClosePair(WalkPair& pair);

// Adds a folder's listing to the entries checked, "." and ".." left out; returns how many.
uint64_t CountListed(JobContext& job, const std::vector<FsEntry>& entries);

// In a preview, notes an action the job would take (path relative to the roots).
void NotePlanned(JobContext& job, PlanAction action, const std::string& path, int folder);

// Notes an entry the job deleted, with the count FsTakeDeletedCount gives for it.
void NoteDeleted(JobContext& job, const std::string& path, int folder);

// Adds what a walk has just done to the job's counts.
void AddToCounts(JobContext& job, const JobCounts& done);

// Tells the caller's events of a folder whose files are done.
void ReportProgress(JobContext& job, FsFolder* source);

// Notes a copy that failed because the target's disk is full, once, and stops every later copy
// of the job; the prune still runs, as it frees space.
void NoteDiskFull(JobContext& job);
