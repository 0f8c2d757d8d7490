#pragma once
// Running counts of a job, bumped by the walks as they go: a progress line reads them while the
// job runs, the record of the run at its end. Relaxed atomics: a bump costs an add, and a reader
// on another thread sees a recent value, never a torn one.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct FsFolder;
struct FsEntry;

struct JobCounts {
  std::atomic<uint64_t> entriesChecked{0};  // entries of the folders the walks listed, both walks
  std::atomic<uint64_t> filesCopied{0};     // files and links copied
  std::atomic<uint64_t> bytesCopied{0};     // as the copies go (where the copy is the engine's own)
  std::atomic<uint64_t> foldersCreated{0};
  std::atomic<uint64_t> entriesDeleted{0};  // files and whole folders, each one entry
};

extern JobCounts jobCounts;

// Zeroes the counts and forgets the current folder, for a new job.
void ClearJobCounts();

inline void CountUp(std::atomic<uint64_t>& count, uint64_t by = 1) {
  count.fetch_add(by, std::memory_order_relaxed);
}

// Adds a folder's listing to the entries checked, "." and ".." left out.
void CountListed(const std::vector<FsEntry>& entries);

// The folder a walk is in, relative to its root. A reader asks for it (a few times a second at
// most) and the walk tells it at the next folder it enters: only then does the walk build the path.
void AskForCurrentFolder();
// The folder as last told; empty before the first.
std::string CurrentFolder();

extern std::atomic<int> currentFolderAsked;
void TellCurrentFolder(FsFolder* folder);

// Called by a walk as it enters a folder.
inline void PassFolder(FsFolder* folder) {
  if (currentFolderAsked.load(std::memory_order_relaxed)) TellCurrentFolder(folder);
}
