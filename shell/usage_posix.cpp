#include "shell/usage_posix.h"

#include <cstdio>
#include <string>

#include "shell/command_line.h"
#include "shell/exe_path.h"

static std::string UsageText() {
  std::string settingsPath = FindSettingsPathForExe();
  if (settingsPath.empty()) settingsPath = "none (no home folder)";
  std::string logPath = RunLogPath();
  if (logPath.empty()) logPath = "none (no home folder)";
  return "Usage: plivex [x] [-v]\n"
         "       plivex --help | --version\n"
         "\n"
         "Keeps a copy of one folder tree (the source) in another (the target): copies\n"
         "what the target lacks and every file whose last-write time is later in the\n"
         "source. Only a later time copies a file: one replaced by an older file (say,\n"
         "restored from an archive) stays as the backup has it until it is touched.\n"
         "\n"
         "  plivex          open the window: pick the folders and options, then run a job\n"
         "  plivex x        run the configured job at once; without a display it runs\n"
         "                  headless: one stderr line per problem, a progress line on a\n"
         "                  terminal\n"
         "  -v, --verbose   headless, also one summary line after a job that did everything\n"
         "  -h, --help      show this help and exit\n"
         "  -V, --version   show the version and exit\n"
         "\n"
         "Settings file: " +
         settingsPath +
         "\n"
         "  (Plivex.ini beside the program when it runs from a folder of your own;\n"
         "  in $XDG_CONFIG_HOME/plivex/, else ~/.config/plivex/, when it is installed)\n"
         "Record of the last run: " +
         logPath +
         "\n"
         "\n"
         "Exit status:\n"
         "  0  the job ran and every item was copied, created or deleted; also a job\n"
         "     stopped by a signal or by closing the window\n"
         "  1  the job ran, but some items could not be copied, created, listed or\n"
         "     deleted (one stderr line each), or the target's disk was full\n"
         "  2  an unknown option, or no display and no \"x\"\n"
         "  3  the job did not run: the configuration was refused (a folder missing,\n"
         "     the folders overlapping), or another instance is running\n";
}

int AnswerStartOption(int option) {
  if (option == OPTION_VERSION) {
    std::fputs("plivex " PLIVEX_VERSION "\n", stdout);
    return 0;
  }
  if (option == OPTION_HELP) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  std::fputs(UsageText().c_str(), stderr);
  return 2;
}
