#pragma once
// What a job could not do. The walks note every item they could not copy, create, list or
// delete, and every delete they held back because the source could not answer; the job tells it
// at its end. The first kFailuresKeptInFull items are kept whole and the rest only counted, so
// memory stays flat on huge trees. Any thread may call these; a job runs on one worker.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum FailureAction {
  kFailCopy = 0,
  kFailCreate = 1,
  kFailList = 2,
  kFailDelete = 3,
  kFailKept = 4,     // a delete held back on purpose: the source could not say the entry is gone
  kFailStopped = 5,  // the job stopped itself here: going on could have harmed the data
};

// Which root a failure's path is relative to.
enum FailureSide {
  kSideSource = 0,
  kSideTarget = 1,
};

struct Failure {
  int action = kFailCopy;
  int side = kSideSource;
  std::string path;  // relative to the root, platform separators; empty for the root itself
  std::string reason;
};

const size_t kFailuresKeptInFull = 1000;

struct FailureReport {
  std::vector<Failure> items;  // the first kFailuresKeptInFull, in the order noted
  uint64_t count = 0;          // all of them
};

// Empties the report for a new job.
void ClearFailures();

// Notes one failure. The same item noted twice in a row (both copy walks meet an unreadable
// root, say) counts once. The listener, if any, is told on the calling thread.
void NoteFailure(int action, int side, const std::string& path, const std::string& reason);

uint64_t FailureCount();

// A copy of the report as it stands.
FailureReport Failures();

struct FsFolder;

// Notes the failure of the last file-system operation on the entry `name` of the folder (the
// folder itself for an empty name), with the platform's reason. A null folder is the root.
void NoteFsFailure(int action, int side, FsFolder* folder, const std::string& name);

// Told of each failure as it is noted (the headless program prints a line); null for none.
void SetFailureListener(void (*listener)(const Failure& failure));

// Told of each failure before the listener: the record of the run keeps every one; null for none.
void SetFailureRecorder(void (*recorder)(const Failure& failure));
