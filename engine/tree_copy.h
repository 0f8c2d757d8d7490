#pragma once
// The copying half of a job: brings new files and files with a later last-write time from the
// source tree into the target tree and creates the folders that the target lacks. Never deletes.
// Failures on single entries are noted and passed over; the next run tries again.
#include <string>

#include "engine/job_roots.h"

// Copies the files of the source root (not its subfolders) into the target root.
void CopyChangedFiles(const JobRoots& roots);

// Walks every subfolder of the source root at any depth: creates it in the target when missing,
// then copies its files.
void CopyTree(const JobRoots& roots);

// The same on folders given by their texts, opened for this call alone. CopyChangedFiles changes
// neither text; CopyTree adds the separator to the caller's target text in place when it lacks one.
void CopyChangedFiles(const std::string& source, const std::string& target);
void CopyTree(const std::string& source, std::string& target);
