/*
 * Holds the process-wide counts and the current-folder text that walks report and readers poll. A
 * reader raises currentFolderAsked; the next folder a walk passes clears it and builds the path,
 * so a path is built only when asked for.
 */
#include "engine/job_counts.h"

#include <mutex>

#include "engine/fs.h"

JobCounts jobCounts;
std::atomic<int> currentFolderAsked{0};

namespace {
std::mutex folderMutex;
std::string currentFolder;
}  // namespace

void ClearJobCounts() {
  for (std::atomic<uint64_t>* count :
       {&jobCounts.entriesChecked, &jobCounts.filesCopied, &jobCounts.bytesCopied,
        &jobCounts.foldersCreated, &jobCounts.entriesDeleted}) {
    count->store(0);
  }
  std::lock_guard<std::mutex> lock(folderMutex);
  currentFolder.clear();
}

void CountListed(const std::vector<FsEntry>& entries) {
  uint64_t count = 0;
  for (const FsEntry& entry : entries) {
    // Names longer than two bytes are counted without calling IsDotName; only "." and ".." go
    // uncounted.
    if (entry.name.size() > 2 || !IsDotName(entry.name)) ++count;
  }
  CountUp(jobCounts.entriesChecked, count);
}

void AskForCurrentFolder() {
  currentFolderAsked.store(1, std::memory_order_relaxed);
}

std::string CurrentFolder() {
  std::lock_guard<std::mutex> lock(folderMutex);
  return currentFolder;
}

void TellCurrentFolder(FsFolder* folder) {
  // The flag is cleared before the path is built, so a request that arrives meanwhile is answered
  // at the next folder rather than wiped.
  currentFolderAsked.store(0, std::memory_order_relaxed);
  std::string path = FsRelativePath(folder, "");
  std::lock_guard<std::mutex> lock(folderMutex);
  // The path is built outside the lock; only the swap holds it.
  currentFolder.swap(path);
}
