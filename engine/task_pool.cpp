#include "engine/task_pool.h"

#include <system_error>
#include <utility>

// Takes the next task, waiting while others may still hand one over; false once all are done.
static bool NextTask(TaskPool& pool, std::function<void()>& task) {
  std::unique_lock<std::mutex> hold(pool.lock);
  ++pool.waiting;
  pool.changed.wait(hold, [&pool] { return !pool.tasks.empty() || pool.running == 0; });
  --pool.waiting;
  if (pool.tasks.empty()) return false;
  task = std::move(pool.tasks.back());
  pool.tasks.pop_back();
  ++pool.running;
  return true;
}

static void Finished(TaskPool& pool) {
  std::lock_guard<std::mutex> hold(pool.lock);
  if (--pool.running == 0) pool.changed.notify_all();
}

static void Work(TaskPool& pool) {
  std::function<void()> task;
  while (NextTask(pool, task)) {
    task();
    task = nullptr;
    Finished(pool);
  }
}

void RunPool(TaskPool& pool, std::function<void()> first) {
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    pool.tasks.push_back(std::move(first));
  }
  std::vector<std::thread> helpers;
  for (int i = 1; i < pool.threads; ++i) {
    try {
      helpers.emplace_back(Work, std::ref(pool));
    } catch (const std::system_error&) {
      // The system lends no more threads: the walk goes on with those it has, if only this one.
      break;
    }
  }
  Work(pool);
  for (std::thread& helper : helpers) helper.join();
}

int PoolHungry(TaskPool& pool) {
  if (pool.threads == 1) return 0;
  std::lock_guard<std::mutex> hold(pool.lock);
  return pool.waiting > static_cast<int>(pool.tasks.size());
}

void PoolHandOver(TaskPool& pool, std::function<void()> task) {
  std::lock_guard<std::mutex> hold(pool.lock);
  pool.tasks.push_back(std::move(task));
  pool.changed.notify_one();
}
