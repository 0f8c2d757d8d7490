#pragma once
// The two roots of a job, opened once at its start: every walk of the job works from these, so a
// path that comes to lead somewhere else while the job runs (an unmounted disk, a replaced folder)
// is never followed. Before it writes or deletes, a walk asks RootsInPlace; when a root's path no
// longer leads to the folder the job opened, the job stops and reports it.
#include <string>

struct FsFolder;

struct JobRoots {
  FsFolder* source = nullptr;
  FsFolder* target = nullptr;
  // 1 when the root was refused, not opened: the job runs as root and a link on its path belongs
  // to another user (see FsRootRefused). The job is then not to run at all.
  int sourceRefused = 0;
  int targetRefused = 0;
};

// Opens both roots from their texts, each made to end in the separator. A root that can't be
// opened is noted and stays null; a refused one is marked, not noted. 1 when both are open.
int OpenJobRoots(const std::string& source, const std::string& target, JobRoots& roots);

// Releases both roots (after every folder opened below them).
void CloseJobRoots(JobRoots& roots);

// 1 while no stop has been requested and the paths of both folders' roots still lead to them.
// Otherwise 0; a root found moved is noted, and the job stopped as a failed one.
int RootsInPlace(FsFolder* source, FsFolder* target);

// The end of a job that was not stopped by the user: reports a root that moved even when nothing
// was to be written, then makes what the job wrote durable on the target's disk (noted when the
// disk refuses).
void FinishJob(const JobRoots& roots);
