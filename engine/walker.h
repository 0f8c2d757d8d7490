#pragma once
// One walk of a job's folder pairs, depth first, on the job's threads (TaskPool). A thread hands a
// subfolder pair to another only while that one waits, so what happens inside one folder keeps
// one thread's order; only a pair with both folders open is handed over. What is done at each
// level is the visitor's: the copy (tree_copy.cpp) and the prune (prune.cpp) are the two.
//
// A visitor, one per thread's part of the walk and used by that thread alone, has:
//   Visitor(JobContext&)                  a fresh one, for a pair handed over
//   int GoesOn()                          1 while the walk goes on (it was not stopped)
//   Level& LevelAt(size_t depth)          its level at `depth` (LevelStack below)
//   void Enter(size_t depth, const WalkPair& pair)
//       begins the level on the pair the walk has just reached (set in the level, the listing
//       still the last folder's): one handed over (depth 0) or a child that Visit opened
//   WalkStep Visit(size_t depth, size_t index, WalkPair& child)
//       looks at the entry `index` of the level's listing ("." and ".." never come)
// Called directly, not through virtual functions: a walk may run out of descriptors, and a
// sanitizer's check of a virtual call needs one.
#include <cstddef>
#include <vector>

#include "engine/fs.h"
#include "engine/job_context.h"
#include "engine/task_pool.h"

// A level of a walk: the open pair, the listing the walk goes through for subfolders (the
// source's for the copy, the target's for the prune) and how far it got. A visitor's own level
// adds what it keeps of the pair.
struct WalkLevel {
  FsFolder* source = nullptr;  // null where the source has no folder at the target's place
  FsFolder* target = nullptr;  // null in a preview, below a folder it would create
  std::vector<FsEntry> entries;
  size_t next = 0;
};

enum class WalkStep {
  kPassed,  // the entry leads to no pair to walk
  kChild,   // the entry's pair is open in `child`
};

// A visitor's stack of levels; they are reused, so their listings keep their memory from one
// folder to the next.
template <class Level>
struct LevelStack {
  Level& LevelAt(size_t depth) {
    if (depth == levels.size()) levels.emplace_back();
    return levels[depth];
  }

  std::vector<Level> levels;
};

// Closes the level's pair, and forgets it.
void CloseLevel(WalkLevel& level);

// Sets the pair in the level and readies it to go through its listing.
void PlaceLevel(WalkLevel& level, const WalkPair& pair);

// 1 when the pair goes to a thread that waits for work (handed over, with its own descriptors),
// instead of being walked here.
int HandedOver(JobContext& job, const WalkPair& pair);

// Walks the levels below level 0, depth first, closing each on the way out; level 0 stays open.
// An explicit stack instead of recursion: the depth of the tree never reaches the call stack.
template <class Visitor>
void WalkBelow(JobContext& job, Visitor& visitor) {
  size_t depth = 0;
  while (visitor.GoesOn()) {
    WalkLevel& level = visitor.LevelAt(depth);
    if (level.next == level.entries.size()) {
      if (depth == 0) break;
      CloseLevel(level);
      --depth;
      continue;
    }
    const size_t index = level.next++;
    if (IsDotName(level.entries[index].name)) continue;
    WalkPair child;
    if (visitor.Visit(depth, index, child) == WalkStep::kPassed) continue;
    if (HandedOver(job, child)) continue;
    ++depth;
    PlaceLevel(visitor.LevelAt(depth), child);
    visitor.Enter(depth, child);
  }
  for (; depth > 0; --depth) CloseLevel(visitor.LevelAt(depth));
}

// Walks a pair handed over by another thread with a fresh visitor, then closes it.
template <class Visitor>
void WalkHandedOver(JobContext& job, WalkPair pair) {
  Visitor visitor(job);
  if (visitor.GoesOn()) {
    PlaceLevel(visitor.LevelAt(0), pair);
    visitor.Enter(0, pair);
    WalkBelow(job, visitor);
  }
  ClosePair(pair);
}

// Walks below the roots, whose level 0 `visitor` has entered, on the job's threads: a pair handed
// over is walked by a fresh visitor, and closed; the roots stay open.
template <class Visitor>
void WalkTree(JobContext& job, Visitor& visitor) {
  RunPool(
      job.pool, [&job, &visitor] { WalkBelow(job, visitor); },
      [&job](WalkPair pair) { WalkHandedOver<Visitor>(job, pair); });
}
