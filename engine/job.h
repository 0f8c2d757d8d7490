#pragma once
// A job, as one call: it pins both roots, learns what the target's disk keeps, copies the files of
// the source root, walks the tree, prunes the target when asked, makes what it wrote durable, and
// hands back what happened. Nothing of a job outlives the call.
#include <cstdint>
#include <string>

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

struct JobResult {
  JobEnd end = JobEnd::kDone;
  // With kRefused: which roots were refused.
  int sourceRefused = 0;
  int targetRefused = 0;
  FailureReport failures;  // in the order of their paths, so two runs report alike
  JobCounts counts;
  int threads = 1;  // the threads the tree walk used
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
  // After each folder the copy walks finish, with the counts so far and the folder's path
  // relative to the source root.
  virtual void OnProgress(const JobCounts& counts, const std::string& folder);
};

JobResult RunJob(JobOrder order, JobEvents* events);
