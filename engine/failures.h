#pragma once
// What a job could not do: every item it could not copy, create, list or delete, and every
// delete it held back because the source could not answer. kFailuresKeptInFull items are kept
// whole, those first by path, and the rest only counted, so memory stays flat on huge trees and
// a job on several threads reports what it would on one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FailureAction {
  kCopy = 0,
  kCreate = 1,
  kList = 2,
  kDelete = 3,
  kKept = 4,     // a delete held back on purpose: the source could not say the entry is gone
  kStopped = 5,  // the job stopped itself here: going on could have harmed the data
  // A target folder kept whole: its source folder is the mount point of a disk not mounted.
  kKeptNotMounted = 6,
  // Every delete of the job held back (`count` of them): it would have taken most of the target.
  kKeptMostOfTarget = 7,
};

// Which root a failure's path is relative to.
enum class FailureSide {
  kSource = 0,
  kTarget = 1,
};

struct Failure {
  FailureAction action = FailureAction::kCopy;
  FailureSide side = FailureSide::kSource;
  std::string path;  // relative to the root, platform separators; empty for the root itself
  std::string reason;
  uint64_t count = 0;  // with kKeptMostOfTarget: the entries held back, each in a folder counted
};

const size_t kFailuresKeptInFull = 10000;

struct FailureReport {
  // Up to kFailuresKeptInFull; while a job runs, in the order noted and up to twice as many.
  std::vector<Failure> items;
  uint64_t count = 0;  // all of them
};

// A report being filled, with the item noted last.
struct FailureRecord {
  FailureReport report;
  Failure last;
};

// Adds the failure to the record; 0 when it is the item noted last once more (both copy walks
// meet an unreadable root, say), which counts once. Not thread-safe: the job guards it.
int RecordFailure(FailureRecord& record, const Failure& failure);

// Puts the items in the order of their paths (then side, action, reason) and keeps the first
// kFailuresKeptInFull of them.
void SortFailures(FailureReport& report);
