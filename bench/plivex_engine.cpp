// Runs exactly the engine calls of one job on two folders, with no window and no settings, so
// the engine can be timed against other tools on the same trees.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/job.h"
#include "job/failure_text.h"

static int Usage() {
  std::fprintf(
      stderr,
      "usage: plivex-engine SOURCE TARGET [--synchronize] [--no-sync]\n"
      "Copies new and later files from SOURCE into TARGET (both folders must exist);\n"
      "with --synchronize also deletes what SOURCE lacks from TARGET. Like a job, it\n"
      "flushes TARGET's file system at the end; --no-sync leaves that out, to measure it.\n"
      "Prints the threads the job used on stdout (PLIVEX_THREADS sets them), what it could\n"
      "not do on stderr and then exits 1.\n");
  return 2;
}

int main(int argc, char** argv) {
  JobOrder order;
  std::string* folders[2] = {&order.source, &order.target};
  int folderCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--synchronize") == 0) {
      order.synchronize = 1;
    } else if (std::strcmp(argv[i], "--no-sync") == 0) {
      order.flush = 0;
    } else if (argv[i][0] == '-' || argv[i][0] == 0 || folderCount == 2) {
      return Usage();
    } else {
      *folders[folderCount++] = argv[i];
    }
  }
  if (folderCount != 2) return Usage();

  const JobResult result = RunJob(order, nullptr);
  std::printf("threads %d\n", result.threads);
  // What could not be done, as a headless job tells it.
  for (const Failure& failure : result.failures.items) {
    std::fprintf(stderr, "%s\n", FailureLine(failure, order.source, order.target).c_str());
  }
  if (result.end == JobEnd::kRefused) {
    std::fputs("plivex-engine: a root is reached through another user's link\n", stderr);
    return 3;
  }
  return result.failures.count != 0 ? 1 : 0;
}
