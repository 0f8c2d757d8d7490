#pragma once
// The copying half of a job: brings new files and files with a later last-write time from the
// source tree into the target tree and creates the folders that the target lacks. Never deletes.
// Failures on single entries are passed over silently; the next run tries again.
#include <string>

// Copies the files of one source folder (not its subfolders). Neither text is changed.
void CopyChangedFiles(const std::string& source, const std::string& target);

// Walks every subfolder of the source at any depth: creates it in the target when missing, then
// copies its files. Adds the separator to the caller's target text in place when it lacks one.
void CopyTree(const std::string& source, std::string& target);
