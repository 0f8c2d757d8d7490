#pragma once
// One walk of a job's folder pairs, depth first, on the job's threads (TaskPool). A thread hands a
// subfolder pair to another only while that one waits, so what happens inside one folder keeps
// one thread's order; only a pair with both folders open is handed over. What is done at each
// level is the visitor's: the copy (tree_copy.cpp) and the prune (prune.cpp) are the two.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/fs.h"
#include "engine/task_pool.h"

struct JobContext;

// A level of a walk: the open pair, the listing the walk goes through for subfolders (the
// source's for the copy, the target's for the prune) and how far it got. A visitor's own level
// adds what it keeps of the pair.
struct WalkLevel {
  FsFolder* source = nullptr;  // null where the source has no folder at the target's place
  FsFolder* target = nullptr;
  std::vector<FsEntry> entries;
  size_t next = 0;
};

enum class WalkStep {
  kPassed,  // the entry leads to no pair to walk
  kChild,   // the entry's pair is open in `child`
};

// What a walk does at its levels; one per thread's part of the walk, used by that thread alone.
class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  // 1 while the walk goes on (it was not stopped).
  virtual int GoesOn() = 0;
  // The visitor's level at `depth`, added when the walk first goes that deep.
  virtual WalkLevel& LevelAt(size_t depth) = 0;
  // Begins the level `depth` on the pair the walk has just reached (set in the level, the listing
  // still the last folder's): one handed over (depth 0) or a child that Visit opened.
  virtual void Enter(size_t depth, const WalkPair& pair) = 0;
  // Looks at the entry `index` of the level's listing ("." and ".." never come).
  virtual WalkStep Visit(size_t depth, size_t index, WalkPair& child) = 0;
};

// A visitor's stack of levels; they are reused, so their listings keep their memory from one
// folder to the next.
template <class Level>
class LevelStack : public WalkVisitor {
 public:
  Level& LevelAt(size_t depth) override {
    if (depth == levels.size()) levels.emplace_back();
    return levels[depth];
  }

 protected:
  std::vector<Level> levels;
};

using MakeVisitor = std::function<std::unique_ptr<WalkVisitor>()>;

// Walks below the roots, whose level 0 `visitor` has entered, on the job's threads: a pair handed
// over is walked by a visitor from `make`, and closed; the roots stay open.
void WalkTree(JobContext& job, WalkVisitor& visitor, const MakeVisitor& make);
