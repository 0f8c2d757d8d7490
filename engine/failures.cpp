#include "engine/failures.h"

#include <mutex>

#include "engine/fs.h"

namespace {

std::mutex mutex;
FailureReport report;
Failure last;
void (*failureListener)(const Failure&) = nullptr;
void (*failureRecorder)(const Failure&) = nullptr;

}  // namespace

void ClearFailures() {
  std::lock_guard<std::mutex> lock(mutex);
  report = FailureReport();
  last = Failure();
}

void NoteFailure(int action, int side, const std::string& path, const std::string& reason) {
  void (*listener)(const Failure&) = nullptr;
  void (*recorder)(const Failure&) = nullptr;
  Failure failure;
  failure.action = action;
  failure.side = side;
  failure.path = path;
  failure.reason = reason;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (report.count != 0 && last.action == action && last.side == side && last.path == path) {
      return;
    }
    last = failure;
    ++report.count;
    if (report.items.size() < kFailuresKeptInFull) report.items.push_back(failure);
    listener = failureListener;
    recorder = failureRecorder;
  }
  if (recorder != nullptr) recorder(failure);
  if (listener != nullptr) listener(failure);
}

uint64_t FailureCount() {
  std::lock_guard<std::mutex> lock(mutex);
  return report.count;
}

FailureReport Failures() {
  std::lock_guard<std::mutex> lock(mutex);
  return report;
}

void SetFailureListener(void (*listener)(const Failure& failure)) {
  std::lock_guard<std::mutex> lock(mutex);
  failureListener = listener;
}

void SetFailureRecorder(void (*recorder)(const Failure& failure)) {
  std::lock_guard<std::mutex> lock(mutex);
  failureRecorder = recorder;
}

void NoteFsFailure(int action, int side, FsFolder* folder, const std::string& name) {
  NoteFailure(action, side, folder == nullptr ? name : FsRelativePath(folder, name), FsErrorText());
}
