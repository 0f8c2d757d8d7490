#pragma once
// What the walks of one job share: its roots, what the target's disk keeps, the time rule learned
// on it, the stop, and the result being filled. Made by RunJob, passed to every walk.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/fs.h"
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
  FailureRecord failures;
  JobCounts counts;
};

// 1 once the job was stopped, by the user or by itself.
int Stopped(const JobContext& job);

// Notes one failure and tells the caller's events.
void NoteFailure(JobContext& job, FailureAction action, FailureSide side, const std::string& path,
                 const std::string& reason);

// Notes the failure of the last file-system operation on the entry `name` of the folder (the
// folder itself for an empty name), with the platform's reason. A null folder is the root.
void NoteFsFailure(JobContext& job, FailureAction action, FailureSide side, FsFolder* folder,
                   const std::string& name);

// 1 while the job was not stopped and the paths of both roots still lead to the folders it
// pinned. Otherwise 0; a root found moved is noted, and the job stopped as a failed one.
int RootsInPlace(JobContext& job);

// Closes a folder pair a walk is done with, target first, and forgets it.
void ClosePair(FsFolder*& source, FsFolder*& target);

// Adds a folder's listing to the entries checked, "." and ".." left out.
void CountListed(JobContext& job, const std::vector<FsEntry>& entries);

// Adds what a walk has just done to the job's counts.
void AddToCounts(JobContext& job, const JobCounts& done);

// Tells the caller's events of a folder whose files are done.
void ReportProgress(JobContext& job, FsFolder* source);

// Notes a copy that failed because the target's disk is full, once, and stops every later copy
// of the job; the prune still runs, as it frees space.
void NoteDiskFull(JobContext& job);
