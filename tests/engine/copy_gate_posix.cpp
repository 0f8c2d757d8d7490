#include "engine/copy_gate.h"

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex mutex;
std::condition_variable changed;
int closed = 0;
int waiting = 0;

const auto kDeadline = std::chrono::seconds(60);

}  // namespace

void CloseCopyGate() {
  std::lock_guard<std::mutex> lock(mutex);
  closed = 1;
  waiting = 0;
}

int WaitForCopyAtGate() {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, kDeadline, [] { return waiting != 0; }) ? 1 : 0;
}

void OpenCopyGate() {
  std::lock_guard<std::mutex> lock(mutex);
  closed = 0;
  changed.notify_all();
}

// The engine is linked into the test program, so this definition takes the place of the C
// library's for its copies; it waits while the gate is closed, then does the real copy.
extern "C" ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset,
                                   size_t length, unsigned int flags) {
  using Real = ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "copy_file_range"));
  {
    std::unique_lock<std::mutex> lock(mutex);
    if (closed) {
      waiting = 1;
      changed.notify_all();
      changed.wait_for(lock, kDeadline, [] { return closed == 0; });
    }
  }
  return real(in, inOffset, out, outOffset, length, flags);
}
