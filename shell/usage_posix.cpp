/*
 * Prints the help or the version, or names a bad option; the help text is built on each call, so
 * it shows the actual settings file and record path this command line would use, including one
 * given by -s or $PLIVEX_SETTINGS.
 */
#include "shell/usage_posix.h"

#include <cstdio>
#include <string>

#include "shell/command_line.h"
#include "shell/exe_path.h"
#include "shell/run_files_posix.h"

static std::string UsageText(const StartCommand& command) {
  // With create 0, nothing is made just to show the help.
  std::string settingsPath = ChosenSettingsPath(command.settingsFile, 0);
  std::string logPath = RunLogPathFor(settingsPath);
  // Checked only after RunLogPathFor has used the real, possibly empty path; empty means no home
  // folder, and the text says so.
  if (settingsPath.empty()) settingsPath = "none (no home folder)";
  if (logPath.empty()) logPath = "none (no home folder)";
  // The adjacent literals join at compile time; only the two paths are added with + at run time.
  return "Usage: plivex [x] [-v] [-n] [--confirm-deletes] [-s FILE]\n"
         "       plivex --help | --version\n"
         "\n"
         "Keeps a copy of one folder tree (the source) in another (the target): copies\n"
         "what the target lacks and every file whose last-write time is later in the\n"
         "source. Only a later time copies a file: one replaced by an older file (say,\n"
         "restored from an archive) stays as the backup has it until it is touched.\n"
         "\n"
         "  plivex          open the window (package plivex-gtk): pick the folders and\n"
         "                  options, then run a job\n"
         "  plivex x        run the configured job at once; without a display it runs\n"
         "                  headless: one stderr line per problem, a progress line on a\n"
         "                  terminal\n"
         "  -v, --verbose   headless, also a line for each entry the job deleted, and one\n"
         "                  summary line after a job that did everything\n"
         "  -n, --dry-run   only say what the job would do, one line each (copy PATH,\n"
         "                  create PATH/, delete PATH, kept PATH: reason) and a summary,\n"
         "                  on stdout; nothing is changed, saved or recorded, no window\n"
         "  --confirm-deletes\n"
         "                  with Synchronize Target, delete even when the job would delete\n"
         "                  more than half of the target's entries (and at least 20); without\n"
         "                  it such a job deletes nothing, says so in one line and exits 1\n"
         "  -s, --settings FILE\n"
         "                  use this settings file (also $PLIVEX_SETTINGS): one file per\n"
         "                  job, each with its own lock and its own record\n"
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
         "     stopped by closing the window\n"
         "  1  the job ran, but some items could not be copied, created, listed or\n"
         "     deleted (one stderr line each), or the target's disk was full, or a\n"
         "     signal stopped it, or deletes were held back (most of the target, or a\n"
         "     disk not mounted in the source)\n"
         "  2  an unknown option, or no \"x\" without a display or without the window\n"
         "  3  the job did not run: the configuration was refused (a folder missing,\n"
         "     the folders overlapping), another run uses the same settings file, or\n"
         "     no lock could be made safely; the record says why\n";
}

int AnswerStartOption(const StartCommand& command) {
  // OPTION_VERSION and OPTION_HELP are answered first; main calls this only for an option other
  // than OPTION_NONE, so every other value means a bad word.
  const int option = command.option;
  if (option == OPTION_VERSION) {
    // PLIVEX_VERSION joins the literals around it, so it has to expand to a string literal.
    std::fputs("plivex " PLIVEX_VERSION "\n", stdout);
    return 0;
  }
  if (option == OPTION_HELP) {
    // The help goes to stdout with exit 0, so it can be piped or paged.
    std::fputs(UsageText(command).c_str(), stdout);
    return 0;
  }
  // A bad word that begins with "-s" or "--settings" is taken as the settings option lacking its
  // file; any other is named as unknown.
  const std::string bad =
      command.badWord.rfind("-s", 0) == 0 || command.badWord.rfind("--settings", 0) == 0
          ? "Plivex: " + command.badWord + " needs the settings file after it\n"
          : "Plivex: unknown option " + command.badWord + "\n";
  std::fputs(bad.c_str(), stderr);
  // On a bad option the usage goes to stderr as well, leaving stdout empty, and the exit code 2
  // matches the help's exit-status table.
  std::fputs(UsageText(command).c_str(), stderr);
  return 2;
}
