// Runs exactly the engine calls of one job on two folders, with no window and no settings, so
// the engine can be timed against other tools on the same trees.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/failures.h"
#include "engine/job_roots.h"
#include "engine/prune.h"
#include "engine/stop.h"
#include "engine/tree_copy.h"
#include "job/failure_text.h"

static int Usage() {
  std::fprintf(
      stderr,
      "usage: plivex-engine SOURCE TARGET [--synchronize] [--no-sync]\n"
      "Copies new and later files from SOURCE into TARGET (both folders must exist);\n"
      "with --synchronize also deletes what SOURCE lacks from TARGET. Like a job, it\n"
      "flushes TARGET's file system at the end; --no-sync leaves that out, to measure it.\n"
      "Prints what it could not do on stderr and then exits 1.\n");
  return 2;
}

int main(int argc, char** argv) {
  std::string folders[2];
  int folderCount = 0;
  int synchronize = 0;
  int flush = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--synchronize") == 0) {
      synchronize = 1;
    } else if (std::strcmp(argv[i], "--no-sync") == 0) {
      flush = 0;
    } else if (argv[i][0] == '-' || argv[i][0] == 0 || folderCount == 2) {
      return Usage();
    } else {
      folders[folderCount++] = argv[i];
    }
  }
  if (folderCount != 2) return Usage();

  std::string& source = folders[0];
  std::string& target = folders[1];
  ClearStop();
  JobRoots roots;
  OpenJobRoots(source, target, roots);
  CopyChangedFiles(roots);
  CopyTree(roots);
  if (synchronize) PruneTarget(roots);
  if (flush) FinishJob(roots);
  CloseJobRoots(roots);
  // What could not be done, as a headless job tells it.
  const FailureReport report = Failures();
  for (const Failure& failure : report.items) {
    std::fprintf(stderr, "%s\n", FailureLine(failure, source, target).c_str());
  }
  return report.count != 0 ? 1 : 0;
}
