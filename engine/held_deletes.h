#pragma once
// The prune decides what the source lacks while it walks, but deletes nothing then: its deletes
// wait until the whole target is judged, so that a job that would take most of the backup can be
// held back before anything is gone. Each is then carried out in path order, after the source is
// asked once more whether it still lacks the entry.
#include <string>
#include <vector>

#include "engine/fs.h"
#include "engine/job.h"

struct JobContext;

struct PendingDelete {
  std::string target;        // the entry, relative to the target root
  std::string sourceFolder;  // the source folder the absence was read in, relative to its root
  // The name that must still be absent there; with belowFile, the source entry that must still
  // be no folder (the target entry lies below a source file or link).
  std::string probe;
  int belowFile = 0;
  int folder = 0;
  uint64_t entries = 1;  // the entry and, for a folder, everything below it
};

// The entries below the target folder `name` of `parent`, counted from their listings; the
// folders that can't be listed count as empty.
uint64_t CountBelow(FsFolder* parent, const std::string& name);

// Notes a delete the prune decided on; any thread. Held back at once when it lies in a folder
// whose disk is not mounted.
void HoldDelete(JobContext& job, PendingDelete pending);

// 1 when the source folder (relative to the source root) is the mount point of a disk that is
// not mounted, so nothing in its target counterpart may go.
int InUnmountedFolder(const JobContext& job, const std::string& sourcePath);

// Notes a target folder kept whole because its source folder's disk is not mounted.
void NoteUnmounted(JobContext& job, const std::string& targetPath);

// After the prune: holds the deletes back when they would take most of the target and neither
// the order nor the caller lets them go; otherwise deletes them (in a preview: plans them).
void CarryOutDeletes(JobContext& job);

// In a preview: notes a target folder the copy would delete, and asks for one.
void NotePlanGone(JobContext& job, const std::string& targetPath);
int PlannedGone(JobContext& job, const std::string& targetPath);

// Puts a preview's actions in the order of their paths.
void SortPlan(std::vector<PlannedAction>& plan);
