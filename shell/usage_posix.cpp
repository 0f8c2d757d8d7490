#include "shell/usage_posix.h"

#include <cstdio>
#include <string>

#include "shell/command_line.h"
#include "shell/exe_path.h"

static std::string UsageText() {
  std::string settingsPath = FindSettingsPathForExe();
  if (settingsPath.empty()) settingsPath = "none (no home folder)";
  return "Usage: plivex [x]\n"
         "       plivex --help | --version\n"
         "\n"
         "Keeps a copy of one folder tree (the source) in another (the target).\n"
         "\n"
         "  plivex          open the window: pick the folders and options, then run a job\n"
         "  plivex x        run the configured job at once; without a display it runs\n"
         "                  headless and reports on stderr\n"
         "  -h, --help      show this help and exit\n"
         "  -V, --version   show the version and exit\n"
         "\n"
         "Settings file: " +
         settingsPath +
         "\n"
         "  (Plivex.ini beside the program when it runs from a folder of your own;\n"
         "  in $XDG_CONFIG_HOME/plivex/, else ~/.config/plivex/, when it is installed)\n"
         "\n"
         "Exit status:\n"
         "  0  the job ended and every item was copied, created or deleted; also a\n"
         "     refused configuration, a second instance, and a job stopped by a signal\n"
         "     or by closing the window\n"
         "  1  some items could not be copied, created, listed or deleted (one stderr\n"
         "     line each); or no display and no \"x\"\n"
         "  2  an unknown option\n";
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
