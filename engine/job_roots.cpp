/*
 * Opens, checks and finishes a job's two roots. OpenJobRoots runs first, RootsInPlace is asked
 * before writes, and FinishJob checks once more and then flushes the target with one sync.
 */
#include "engine/job_roots.h"

#include "engine/failures.h"
#include "engine/fs.h"
#include "engine/paths.h"
#include "engine/stop.h"

static FsFolder* OpenRoot(const std::string& text, int side, int& refused) {
  std::string path = text;
  EnsureTrailingSeparator(path);
  FsFolder* root = FsOpenRoot(path);
  // A refused root is marked only when opening returned null, and is then not noted as a failure.
  refused = root == nullptr && FsRootRefused();
  if (root == nullptr && !refused) NoteFsFailure(kFailList, side, nullptr, "");
  return root;
}

int OpenJobRoots(const std::string& source, const std::string& target, JobRoots& roots) {
  roots.source = OpenRoot(source, kSideSource, roots.sourceRefused);
  roots.target = OpenRoot(target, kSideTarget, roots.targetRefused);
  return roots.source != nullptr && roots.target != nullptr ? 1 : 0;
}

void CloseJobRoots(JobRoots& roots) {
  FsClose(roots.source);
  FsClose(roots.target);
  roots.source = roots.target = nullptr;
}

static int InPlace(FsFolder* folder, int side) {
  // A null root counts as in place, so a root never opened stops nothing.
  if (folder == nullptr || FsRootInPlace(folder)) return 1;
  NoteFailure(kFailStopped, side, "",
              "the folder is no longer the one the job started with (a disk unmounted or the "
              "folder replaced); nothing more was copied or deleted");
  StopForFailure();
  return 0;
}

int RootsInPlace(FsFolder* source, FsFolder* target) {
  if (StopRequested()) return 0;
  // The && skips the target once the source has moved, so only one failure is noted.
  return InPlace(source, kSideSource) && InPlace(target, kSideTarget) ? 1 : 0;
}

void FinishJob(const JobRoots& roots) {
  // After a user's stop, or with no target, nothing is checked or flushed.
  if (StopRequestedByUser() || roots.target == nullptr) return;
  // A job already stopped has had its failure noted, so the roots are not checked again.
  if (!StopRequested()) RootsInPlace(roots.source, roots.target);
  // One flush of the whole file system is far cheaper than one per file, and covers the folders
  // created and the entries deleted as well.
  if (FsSync(roots.target) != 0) {
    NoteFailure(kFailCopy, kSideTarget, "",
                "what the job wrote could not be made durable on the disk (" + FsErrorText() + ")");
  }
}
