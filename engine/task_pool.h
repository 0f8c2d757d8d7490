#pragma once
// A few threads sharing the folders of one walk. A thread that is busy hands a folder over only
// while another waits for work, so a walk on one thread does exactly what it did before, and a
// walk on several holds few folders open in the queue.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct TaskPool {
  int threads = 1;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::function<void()>> tasks;  // the newest is taken first: deep before wide
  int waiting = 0;                           // threads with nothing to do
  int running = 0;                           // tasks being run
};

// Runs `first` and every task handed over while it runs, on `pool.threads` threads (the caller's
// among them); returns once all of them are done.
void RunPool(TaskPool& pool, std::function<void()> first);

// 1 while a thread of the pool waits for work and none is queued for it.
int PoolHungry(TaskPool& pool);

// Queues a task for the next thread that is free.
void PoolHandOver(TaskPool& pool, std::function<void()> task);
