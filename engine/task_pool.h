#pragma once
// The threads a job's walk shares its folder pairs with. A thread that is busy hands a pair over
// only while another waits for work, so a walk on one thread does exactly what it did before, and
// a walk on several holds few folders open in the queue.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

struct FsFolder;

// A folder pair of a walk: the source folder and the target's, owned by whoever holds the pair.
// Handed over, it carries all it needs: each folder holds its own descriptor, its parent's and its
// path relative to the root, and nothing of the walk it came from.
struct WalkPair {
  FsFolder* source = nullptr;  // null below a target folder where the source has none
  FsFolder* target = nullptr;  // null in a preview, below a folder it would create
  int created = 0;             // the target folder was just made by the walk
};

struct TaskPool {
  int threads = 1;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<WalkPair> pairs;  // the newest is taken first: deep before wide
  int waiting = 0;              // threads with nothing to do
  int running = 0;              // pairs being walked, the first included
};

// Runs `first` on this thread and `walk` on every pair handed over meanwhile, on `pool.threads`
// threads (the caller's among them); returns once all of them are done. `walk` owns the pair.
void RunPool(TaskPool& pool, const std::function<void()>& first,
             const std::function<void(WalkPair)>& walk);

// 1 while a thread of the pool waits for work and none is queued for it.
int PoolHungry(TaskPool& pool);

// Queues a pair for the next thread that is free.
void PoolHandOver(TaskPool& pool, WalkPair pair);
