#include "engine/walker.h"

void CloseLevel(WalkLevel& level) {
  WalkPair pair{level.source, level.target, 0};
  ClosePair(pair);
  level.source = level.target = nullptr;
}

void PlaceLevel(WalkLevel& level, const WalkPair& pair) {
  level.source = pair.source;
  level.target = pair.target;
  level.next = 0;
}

int HandedOver(JobContext& job, const WalkPair& pair) {
  if (pair.source == nullptr || pair.target == nullptr || !PoolHungry(job.pool)) return 0;
  // Its own descriptors of both folders and of their parents go with it.
  FsHandOver(pair.source);
  FsHandOver(pair.target);
  PoolHandOver(job.pool, pair);
  return 1;
}
