#pragma once
// A job, as one call: it pins both roots, learns what the target's disk keeps, copies the files of
// the source root, walks the tree, prunes the target when asked, makes what it wrote durable, and
// hands back what happened. Nothing of a job outlives the call.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/deletes.h"
#include "engine/failures.h"
#include "engine/stop.h"

struct JobOrder {
  std::string source;  // folder texts as configured, with or without the trailing separator
  std::string target;
  int synchronize = 0;  // also delete what the source no longer has
  int flush = 1;        // end with one flush of the target's file system
  // The stop the caller may request from any thread or a signal handler; null for none.
  JobStop* stop = nullptr;
  // Threads for the tree walk; 0 lets the job decide from the processor and the disks, or from
  // PLIVEX_THREADS where that is set (for measuring).
  int threads = 0;
  // A preview: both walks run and every write, delete and flush is left out; what the job would
  // do is handed back in JobResult::plan.
  int dryRun = 0;
  // The deletes of a job that would take most of the target go ahead without asking.
  int confirmDeletes = 0;
  // Source folders, relative to the source root ("" for the root itself), that are the mount
  // points of disks that are not mounted now: nothing in their target counterparts is deleted.
  std::vector<std::string> unmountedFolders;
};

// How a job ended.
enum class JobEnd {
  kDone = 0,           // every walk ran to its end (items may still have failed)
  kStoppedByUser = 1,  // a close or a signal stopped it
  kRootMoved = 2,      // a root no longer led to the folder the job started with
  kDiskFull = 3,       // the target's disk filled up: nothing more was copied
  kRefused = 4,        // it never ran: a root is reached through another user's link (root only)
};

struct JobCounts {
  uint64_t entriesChecked = 0;  // entries of the folders the walks listed, both walks
  uint64_t filesCopied = 0;     // files and links
  uint64_t bytesCopied = 0;
  uint64_t foldersCreated = 0;
  uint64_t entriesDeleted = 0;  // target entries the prune deleted (a folder counts once)
};

// What a preview found the job would do, one entry each.
enum class PlanAction {
  kDelete = 0,  // the target entry goes (a folder with everything in it)
  kCopy = 1,
  kCreate = 2,  // a folder
  kKept = 3,    // a delete a guard holds back (see heldBy)
};

struct PlannedAction {
  PlanAction action = PlanAction::kCopy;
  std::string path;  // relative to the target root, platform separators
  int folder = 0;
  DeleteGuard heldBy = DeleteGuard::kNone;
};

struct JobResult {
  JobEnd end = JobEnd::kDone;
  // With kRefused: which roots were refused.
  int sourceRefused = 0;
  int targetRefused = 0;
  FailureReport failures;  // in the order of their paths, so two runs report alike
  // Entries left alone on purpose, no failures (see FsTraits::keepsLinks), in the same order.
  FailureReport passedOver;
  JobCounts counts;
  // Run by root onto a disk that keeps no owners: the copies are readable as the disk's mount
  // allows, whatever their sources' owners allowed (see FsTraits::ownersLost).
  int ownersLost = 0;
  int threads = 1;  // the threads the tree walk used
  // Every target entry the job deleted (in a preview: would delete), in the order of their paths.
  DeleteReport deletes;
  // Deletes the guards held back: per guard, and the entries themselves (at most
  // kDeletesKeptInFull, by path).
  uint64_t heldNotMounted = 0;  // folders whose disk is not mounted
  // Target entries (each inside a folder counted) whose deletes would have taken most of it.
  uint64_t heldMostOfTarget = 0;
  DeleteReport held;
  // The entries the target held when the prune judged it, each inside a folder counted: what
  // heldMostOfTarget is compared to.
  uint64_t targetEntries = 0;
  // A preview's actions in the order of their paths (a delete before a copy to the same path).
  std::vector<PlannedAction> plan;
};

// What a job tells its caller while it runs, from the job's threads, one call at a time.
// OnFailure and OnProgress may be called often: keep them cheap.
class JobEvents {
 public:
  virtual ~JobEvents() = default;
  // Once both roots are pinned, before any walk: the caller's last word on the options (a window
  // reads its boxes here, and then the job holds its roots from before it looked busy).
  virtual void OnRootsPinned(JobOrder& order);
  // Each failure as it is noted, kept in the result or only counted.
  virtual void OnFailure(const Failure& failure);
  // After each folder the copy walks finish, with the counts so far and the path relative to the
  // source root of a folder finished lately (taken afresh a few times a second); the prune, too,
  // after each target folder it lists, with that folder's path relative to the target root.
  virtual void OnProgress(const JobCounts& counts, const std::string& folder);
  // Once the prune has judged the whole target and would delete most of it (`held` lists them,
  // `count` entries in all, each inside a folder counted, of `targetEntries`), before anything
  // is deleted: 1 lets the deletes go ahead. Not asked in a
  // preview or with JobOrder::confirmDeletes. The default keeps them.
  virtual int ConfirmDeletes(const DeleteReport& held, uint64_t count, uint64_t targetEntries);
};

JobResult RunJob(JobOrder order, JobEvents* events);
