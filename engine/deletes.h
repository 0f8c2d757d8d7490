#pragma once
// The deletes of a job as facts: every target entry it deleted, or held back, by path. The
// first kDeletesKeptInFull by path are kept whole and the rest only counted, so memory stays flat
// whatever a job deletes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which guard held a delete back.
enum class DeleteGuard {
  kNone = 0,
  kNotMounted = 1,    // in a source folder whose disk is not mounted
  kMostOfTarget = 2,  // the job would have deleted most of the target
};

struct DeletedEntry {
  std::string path;  // relative to the target root, platform separators
  int folder = 0;
  uint64_t entries = 1;  // what went with it: the entry itself and, for a folder, all inside
  DeleteGuard heldBy = DeleteGuard::kNone;
};

const size_t kDeletesKeptInFull = 10000;

struct DeleteReport {
  std::vector<DeletedEntry> items;  // while a job runs up to twice as many, in the order noted
  uint64_t count = 0;               // all of them
};

// Adds an entry; not thread-safe (the job guards it).
void RecordDelete(DeleteReport& report, DeletedEntry entry);

// Puts the items in the order of their paths and keeps the first kDeletesKeptInFull.
void SortDeletes(DeleteReport& report);
