#pragma once
// The copying half of a job: brings new files and files with a later last-write time from the
// source tree into the target tree and creates the folders that the target lacks. Never deletes.
// Failures on single entries are noted and passed over; the next run tries again.
struct JobContext;

// Copies the files of the source root (not its subfolders) into the target root.
void CopyChangedFiles(JobContext& job);

// Walks every subfolder of the source root at any depth: creates it in the target when missing,
// then copies its files.
void CopyTree(JobContext& job);
