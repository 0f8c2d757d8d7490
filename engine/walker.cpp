#include "engine/walker.h"

#include "engine/job_context.h"

namespace {

void CloseLevel(WalkLevel& level) {
  WalkPair pair{level.source, level.target, 0};
  ClosePair(pair);
  level.source = level.target = nullptr;
}

void Begin(WalkVisitor& visitor, size_t depth, const WalkPair& pair) {
  WalkLevel& level = visitor.LevelAt(depth);
  level.source = pair.source;
  level.target = pair.target;
  level.next = 0;
  visitor.Enter(depth, pair);
}

// Walks the levels below level 0, depth first, closing each on the way out; level 0 stays open.
// An explicit stack instead of recursion: the depth of the tree never reaches the call stack.
void WalkBelow(JobContext& job, WalkVisitor& visitor) {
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
    if (child.source != nullptr && child.target != nullptr && PoolHungry(job.pool)) {
      // Its own descriptors of both folders and of their parents go with it.
      FsHandOver(child.source);
      FsHandOver(child.target);
      PoolHandOver(job.pool, child);
      continue;
    }
    ++depth;
    Begin(visitor, depth, child);
  }
  for (; depth > 0; --depth) CloseLevel(visitor.LevelAt(depth));
}

// Walks a pair handed over by another thread, then closes it.
void WalkHandedOver(JobContext& job, WalkPair pair, const MakeVisitor& make) {
  const std::unique_ptr<WalkVisitor> visitor = make();
  if (visitor->GoesOn()) {
    Begin(*visitor, 0, pair);
    WalkBelow(job, *visitor);
  }
  ClosePair(pair);
}

}  // namespace

void WalkTree(JobContext& job, WalkVisitor& visitor, const MakeVisitor& make) {
  RunPool(
      job.pool, [&job, &visitor] { WalkBelow(job, visitor); },
      [&job, &make](WalkPair pair) { WalkHandedOver(job, pair, make); });
}
