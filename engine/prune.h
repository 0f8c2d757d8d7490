#pragma once
// The deleting half of a job with "Synchronize Target": removes every target entry whose
// counterpart the source really lacks. An entry is deleted only when the source answers that the
// counterpart does not exist; a query that fails for any other reason deletes nothing.
#include <string>

// Adds the separator to the caller's source text in place when it lacks one.
void PruneTarget(const std::string& target, std::string& source);
