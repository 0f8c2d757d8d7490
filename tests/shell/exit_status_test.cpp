// What a scheduler learns from the exit status alone: each status from the real program, run
// headless as cron or a systemd timer runs it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "shell/headless_run.h"

namespace {

struct StatusCase {
  const char* name;
  std::vector<std::string> arguments;
  // Prepares the run in its folder (source/, target/, the settings file); may hold a descriptor.
  std::function<void(HeadlessRun&, int& heldFd)> prepare;
  int status;
};

void Configure(HeadlessRun& run, const std::string& source) {
  WriteFileText(run.SettingsPath(), run.Settings(0, 0, source, run.temp.Path("target/")));
}

TEST(ExitStatus, EachOutcomeHasItsOwnStatus) {
  const StatusCase cases[] = {
      {"every item done",
       {"x"},
       [](HeadlessRun& run, int&) {
         WriteFileText(run.temp.Path("source/a.txt"), "a");
         Configure(run, run.temp.Path("source/"));
       },
       0},
      {"an item failed",
       {"x"},
       [](HeadlessRun& run, int&) {
         // The target holds an older folder where the file goes: the copy is tried and refused.
         WriteFileText(run.temp.Path("source/a.txt"), "a");
         fs::create_directory(run.temp.Path("target/a.txt"));
         const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
         utimensat(AT_FDCWD, run.temp.Path("target/a.txt").c_str(), old, 0);
         Configure(run, run.temp.Path("source/"));
       },
       1},
      {"an unknown option", {"x", "--bogus"}, [](HeadlessRun&, int&) {}, 2},
      {"no display and no x", {}, [](HeadlessRun&, int&) {}, 2},
      {"a refused configuration",
       {"x"},
       [](HeadlessRun& run, int&) { Configure(run, run.temp.Path("unplugged/")); },
       3},
      {"another instance running",
       {"x"},
       [](HeadlessRun& run, int& heldFd) {
         Configure(run, run.temp.Path("source/"));
         heldFd =
             open(run.temp.Path(".Plivex.ini.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
         ASSERT_EQ(flock(heldFd, LOCK_EX | LOCK_NB), 0);
       },
       3},
      // The headless job runs on the program's own thread: no thread to start, nothing to fail.
      {"no thread can be started",
       {"x"},
       [](HeadlessRun& run, int&) {
         WriteFileText(run.temp.Path("source/a.txt"), "a");
         Configure(run, run.temp.Path("source/"));
         run.extraEnvironment = {"LD_PRELOAD=" + std::string(PLIVEX_COPY_GATE),
                                 "PLIVEX_TEST_NO_THREADS=1",
                                 "ASAN_OPTIONS=verify_asan_link_order=0"};
       },
       0},
  };
  for (const StatusCase& c : cases) {
    HeadlessRun run;
    int heldFd = -1;
    c.prepare(run, heldFd);
    EXPECT_EQ(run.Run(c.arguments), c.status) << c.name << ": " << run.errorOutput;
    if (heldFd >= 0) close(heldFd);
  }
}

}  // namespace
