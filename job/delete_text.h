#pragma once
// The words for what a job deletes, would delete, or holds back: the window's question, the lines
// of the record and of -v, and a preview's lines.
#include <string>
#include <vector>

#include "engine/job.h"

// Paths the question names; the rest are counted.
const size_t kDeletesNamed = 5;

// "N items in the target are not in the source and would be deleted for good, among them: ...
// Delete them?"
std::string DeleteQuestion(const DeleteReport& held, uint64_t count, const std::string& targetRoot);

// "deleted /backup/old.txt", "deleted /backup/Holiday videos/ (42 entries)".
std::string DeletedLine(const DeletedEntry& entry, const std::string& targetRoot);

// The reason a guard gives for a delete it holds back.
std::string HeldReason(DeleteGuard guard);

// A preview's lines in path order ("copy PATH", "create PATH/", "delete PATH", "kept PATH:
// reason"), each with the target's full path, then its summary line.
std::vector<std::string> PreviewLines(const JobResult& result, const std::string& targetRoot);
