#pragma once
// Reading the command line. Pure functions over the text, so they build without the platform.
#include <initializer_list>
#include <string>
#include <vector>

// The arguments of a whole command-line text, the program itself first, split as
// GetCommandArgument splits them.
std::vector<std::string> CommandArguments(const std::string& commandLine);

// Argument n of a whole command-line text (0 is the program itself); empty when there is none.
// Tokens split at blanks; a token opened by a double quote runs to the next one. No escapes.
std::string GetCommandArgument(const std::string& commandLine, int n);

// A copy with A-Z turned into a-z; every other byte, 0x80-0xFF included, unchanged.
std::string ToLowerAscii(const std::string& text);

// 1 when the argument asks for an automatic run: "x" in either case.
int IsAutomaticArgument(const std::string& argument);

// 1 when a Windows command line starts an automatic run ("x" first) and names one of the options
// among the arguments after it.
int AutomaticRunOption(const std::string& commandLine, std::initializer_list<const char*> names);

// 1 when a Windows command line asks for a preview: "x" first, then "-n" or "--dry-run" among the
// arguments after it.
int IsPreviewCommand(const std::string& commandLine);

// What the Linux program's options ask for. The Windows program has none: there any first
// argument but "x" starts the window.
enum StartOption { OPTION_NONE, OPTION_HELP, OPTION_VERSION, OPTION_UNKNOWN };

// The Linux program's command line, read once at start-up.
struct StartCommand {
  // The first of "-h"/"--help", "-V"/"--version", or a word that starts with "-" and is no
  // option (OPTION_UNKNOWN, the word in badWord); also an option that lacks its value.
  int option = OPTION_NONE;
  std::string badWord;
  // The first argument that is no option: "x" (either case) asks for an automatic run.
  std::string word;
  // "-v"/"--verbose": a headless run that did everything says so in one line, and every run
  // tells each entry it deleted.
  int verbose = 0;
  // "-n"/"--dry-run": the job only says what it would do.
  int dryRun = 0;
  // "--confirm-deletes": a job that would delete most of the target deletes without asking.
  int confirmDeletes = 0;
  // "-s FILE", "--settings FILE" or "--settings=FILE": the settings file of this run; empty for
  // the default one.
  std::string settingsFile;
};

// Reads argv[1..argc-1]. A lone "-" is a word, not an option.
StartCommand ReadCommandLine(int argc, const char* const* argv);
