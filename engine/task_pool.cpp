#include "engine/task_pool.h"

#include <system_error>
#include <thread>

// Takes the next pair, waiting while others may still hand one over; false once all are done.
static bool NextPair(TaskPool& pool, WalkPair& pair) {
  std::unique_lock<std::mutex> hold(pool.lock);
  ++pool.waiting;
  pool.changed.wait(hold, [&pool] { return !pool.pairs.empty() || pool.running == 0; });
  --pool.waiting;
  if (pool.pairs.empty()) return false;
  pair = pool.pairs.back();
  pool.pairs.pop_back();
  ++pool.running;
  return true;
}

static void Finished(TaskPool& pool) {
  std::lock_guard<std::mutex> hold(pool.lock);
  if (--pool.running == 0) pool.changed.notify_all();
}

static void Work(TaskPool& pool, const std::function<void(WalkPair)>& walk) {
  WalkPair pair;
  while (NextPair(pool, pair)) {
    walk(pair);
    Finished(pool);
  }
}

void RunPool(TaskPool& pool, const std::function<void()>& first,
             const std::function<void(WalkPair)>& walk) {
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.running = 1;
  }
  std::vector<std::thread> helpers;
  for (int i = 1; i < pool.threads; ++i) {
    try {
      helpers.emplace_back(Work, std::ref(pool), std::cref(walk));
    } catch (const std::system_error&) {
      // The system lends no more threads: the walk goes on with those it has, if only this one.
      break;
    }
  }
  first();
  Finished(pool);
  Work(pool, walk);
  for (std::thread& helper : helpers) helper.join();
}

int PoolHungry(TaskPool& pool) {
  if (pool.threads == 1) return 0;
  std::lock_guard<std::mutex> hold(pool.lock);
  return pool.waiting > static_cast<int>(pool.pairs.size());
}

void PoolHandOver(TaskPool& pool, WalkPair pair) {
  std::lock_guard<std::mutex> hold(pool.lock);
  pool.pairs.push_back(pair);
  pool.changed.notify_one();
}
