#pragma once
// The deleting half of a job with "Synchronize Target": removes every target entry whose
// counterpart the source really lacks. An entry is deleted only when the source answers that the
// counterpart does not exist; a query that fails for any other reason deletes nothing.
// An empty source root never empties a target root that holds something: that is far more likely
// a disk that is not mounted than a source whose every entry was deleted.
struct JobContext;

void PruneTarget(JobContext& job);
