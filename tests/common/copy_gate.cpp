/*
 * One mutex guards the gate's state and one condition variable wakes both sides: a copy thread in
 * PassCopyGate marks itself waiting and sleeps until the gate opens, while the test thread waits
 * for that mark.
 */
#include "common/copy_gate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex mutex;
std::condition_variable changed;
int closed = 0;
int waiting = 0;
std::thread::id closer;

const auto kDeadline = std::chrono::seconds(60);

}  // namespace

void CloseCopyGate() {
  HookCopies();
  std::lock_guard<std::mutex> lock(mutex);
  closed = 1;
  waiting = 0;
  closer = std::this_thread::get_id();
}

int WaitForCopyAtGate() {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, kDeadline, [] { return waiting != 0; }) ? 1 : 0;
}

int CopyWaitsAtGate() {
  std::lock_guard<std::mutex> lock(mutex);
  return closed && waiting ? 1 : 0;
}

void OpenCopyGate() {
  std::lock_guard<std::mutex> lock(mutex);
  closed = 0;
  changed.notify_all();
}

void PassCopyGate() {
  std::unique_lock<std::mutex> lock(mutex);
  // The closing thread itself is never held, so the test's own copies cannot block it.
  if (!closed || std::this_thread::get_id() == closer) return;
  waiting = 1;
  changed.notify_all();
  changed.wait_for(lock, kDeadline, [] { return closed == 0; });
}
