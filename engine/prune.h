#pragma once
// The deleting half of a job with "Synchronize Target": removes every target entry whose
// counterpart the source really lacks. An entry is deleted only when the source answers that the
// counterpart does not exist; a query that fails for any other reason deletes nothing.
// An empty source root never empties a target root that holds something: that is far more likely
// a disk that is not mounted than a source whose every entry was deleted.
#include <string>

#include "engine/job_roots.h"

void PruneTarget(const JobRoots& roots);

// The same on folders given by their texts, opened for this call alone. Adds the separator to the
// caller's source text in place when it lacks one.
void PruneTarget(const std::string& target, std::string& source);
