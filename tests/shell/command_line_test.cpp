/*
 * Pins down how the shell reads its start. GetCommandArgument splits a Windows command line into
 * words, and IsAutomaticArgument and IsPreviewCommand decide from those words whether a run is
 * automatic or a preview. ReadCommandLine turns a Linux argv into a StartCommand with an option, a
 * bad word, the command word, verbosity and a settings file. Each test walks a table and tags a
 * failure with its input in brackets, so one run reports every broken case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/command_line.h"

namespace {

// One Windows case: the whole command line, the word expected at index 1, and whether that word
// asks for an automatic run, which is 1 only for a lone x in either case.
struct ArgumentCase {
  const char* commandLine;
  const char* argument1;
  int automatic;
};

// Command lines as the platform hands them over: program path first.
const ArgumentCase kArgumentCases[] = {
    {"C:\\Tools\\Plivex.exe x", "x", 1},
    {"C:\\Tools\\Plivex.exe X", "X", 1},
    {"\"C:\\Tools\\Plivex.exe\" x", "x", 1},
    {"\"C:\\Tools\\Plivex.exe\" \"x\"", "x", 1},
    {"\"C:\\Tools\\Plivex.exe\" \"x", "x", 1},
    {"C:\\Tools\\Plivex.exe    x and more", "x", 1},
    {"C:\\Tools\\Plivex.exe", "", 0},
    {"C:\\Tools\\Plivex.exe /x", "/x", 0},
    {"C:\\Tools\\Plivex.exe -x", "-x", 0},
    {"C:\\Tools\\Plivex.exe xx", "xx", 0},
    {"C:\\Tools\\Plivex.exe \"x y\"", "x y", 0},
    {"C:\\Tools\\Plivex.exe \"\"", "", 0},
    {"\"C:\\Tools\\Plivex.exe\"\tx", "x", 1},
    {"C:\\Tools\\Plivex.exe\tx", "", 0},
    {"C:\\Tools\\Plivex.exe x\t", "x\t", 0},
    {"C:\\Tools\\Plivex.exe \"x\"y", "x", 1},
    {"C:\\Tools\\Plivex.exe \"", "", 0},
    {"C:\\My Tools\\Plivex.exe x", "Tools\\Plivex.exe", 0},
    {"C:\\Tools\\Plivex.exe x\"", "x\"", 0},
    {"C:\\Tools\\Plivex.exe a\\\"b", "a\\\"b", 0},
};

// The table holds the splitting rules. A quoted word ends at its closing quote even when text
// follows, and an unclosed quote runs to the end. A space inside an unquoted program path splits
// it, while a tab after an unquoted path does not, so argument 1 is empty. Backslashes and stray
// quotes stay as typed.
TEST(CommandLine, FirstArgumentAndAutomaticRun) {
  for (const ArgumentCase& c : kArgumentCases) {
    const std::string argument = GetCommandArgument(c.commandLine, 1);
    EXPECT_EQ(argument, c.argument1) << " in [" << c.commandLine << ']';
    EXPECT_EQ(IsAutomaticArgument(argument), c.automatic) << " in [" << c.commandLine << ']';
  }
}

// Index 0 is the program with its quotes removed; an index past the last word, or an empty line,
// gives an empty string.
TEST(CommandLine, ArgumentZeroIsTheProgramAndMissingOnesAreEmpty) {
  EXPECT_EQ(GetCommandArgument("\"C:\\My Tools\\Plivex.exe\" x", 0), "C:\\My Tools\\Plivex.exe");
  EXPECT_EQ(GetCommandArgument("Plivex.exe x", 2), "");
  EXPECT_EQ(GetCommandArgument("", 0), "");
}

// The Windows program previews only an automatic run that names the option after "x"; an option
// anywhere else, or a word that merely starts like it, starts the window or a real run as before.
TEST(CommandLine, PreviewOnlyAfterTheAutomaticArgument) {
  const struct {
    const char* commandLine;
    int preview;
  } cases[] = {
      {"C:\\Tools\\Plivex.exe x --dry-run", 1},
      {"C:\\Tools\\Plivex.exe X -n", 1},
      {"\"C:\\My Tools\\Plivex.exe\" \"x\" \"-n\"", 1},
      {"C:\\Tools\\Plivex.exe x other -n", 1},
      {"C:\\Tools\\Plivex.exe x", 0},
      {"C:\\Tools\\Plivex.exe -n x", 0},
      {"C:\\Tools\\Plivex.exe --dry-run", 0},
      {"C:\\Tools\\Plivex.exe x --dry-runs", 0},
      {"C:\\Tools\\Plivex.exe x -N", 0},
      {"C:\\Tools\\Plivex.exe y -n", 0},
      {"C:\\Tools\\-n", 0},
  };
  // The option words match exactly, so -N and --dry-runs do not count, while x matches in either
  // case. The option may follow other words but must come after x, and a program path ending in -n
  // is no option.
  for (const auto& c : cases) {
    EXPECT_EQ(IsPreviewCommand(c.commandLine), c.preview) << " in [" << c.commandLine << ']';
  }
}

// Only bytes A to Z change; the neighbours @ and [ and bytes above 127 pass through unchanged.
TEST(CommandLine, ToLowerAsciiChangesOnlyAToZ) {
  EXPECT_EQ(ToLowerAscii("AZaz09[@`{"), "azaz09[@`{");
  EXPECT_EQ(ToLowerAscii("\xC4\xD6X"), "\xC4\xD6x");
}

// Words are read left to right and the first deciding option wins: --bogus before --help gives
// OPTION_UNKNOWN, --version before --bogus gives OPTION_VERSION. -v and --verbose are passed over,
// and -s takes the next word as its value even when it looks like an option.
TEST(CommandLine, LinuxOptionsAreReadBeforeAnythingElse) {
  struct Case {
    std::vector<const char*> arguments;
    int option;
    const char* badWord = "";
  };
  const Case cases[] = {
      {{}, OPTION_NONE},
      {{"x"}, OPTION_NONE},
      {{"X", "later"}, OPTION_NONE},
      {{"-"}, OPTION_NONE},
      {{"--help"}, OPTION_HELP},
      {{"-h"}, OPTION_HELP},
      {{"x", "--help"}, OPTION_HELP},
      {{"--version"}, OPTION_VERSION},
      {{"-V"}, OPTION_VERSION},
      {{"-v"}, OPTION_NONE},  // verbose: read by the headless run, answered by nothing
      {{"--verbose", "-V"}, OPTION_VERSION},
      {{"-vv"}, OPTION_UNKNOWN, "-vv"},
      {{"-x"}, OPTION_UNKNOWN, "-x"},
      {{"--"}, OPTION_UNKNOWN, "--"},
      {{"--help=1"}, OPTION_UNKNOWN, "--help=1"},
      {{"--HELP"}, OPTION_UNKNOWN, "--HELP"},
      {{"--bogus", "--help"}, OPTION_UNKNOWN, "--bogus"},
      {{"--version", "--bogus"}, OPTION_VERSION},
      // A settings file is the option's value, whatever it looks like; one that is missing makes
      // the option itself the bad word.
      {{"-s", "-h"}, OPTION_NONE},
      {{"x", "-s"}, OPTION_UNKNOWN, "-s"},
      {{"--settings", ""}, OPTION_UNKNOWN, "--settings"},
      {{"--settings="}, OPTION_UNKNOWN, "--settings="},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"plivex"};
    std::string shown;
    for (const char* a : c.arguments) {
      argv.push_back(a);
      shown += std::string(" ") + a;
    }
    const StartCommand command = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(command.option, c.option) << " in [plivex" << shown << ']';
    EXPECT_EQ(command.badWord, c.badWord) << " in [plivex" << shown << ']';
  }
}

// "-v" and "-s FILE" may stand before or after "x"; the word that asks for a run is the first
// other one.
TEST(CommandLine, VerboseIsFoundAnywhereAndPassedOverForTheCommandWord) {
  struct Case {
    std::vector<const char*> arguments;
    const char* word;
    int verbose;
    const char* settings = "";
  };
  const Case cases[] = {
      {{}, "", 0},
      {{"x"}, "x", 0},
      {{"-v", "x"}, "x", 1},
      {{"X", "--verbose"}, "X", 1},
      {{"-v"}, "", 1},
      {{"y", "x"}, "y", 0},
      {{"-s", "x", "y"}, "y", 0, "x"},
      {{"x", "--settings", "/etc/plivex/srv.ini"}, "x", 0, "/etc/plivex/srv.ini"},
      {{"--settings=a b.ini", "x"}, "x", 0, "a b.ini"},
      {{"-s", "one.ini", "-s", "two.ini"}, "", 0, "two.ini"},
  };
  // Given twice, the settings file is the last one, and a value after = keeps its spaces. The word
  // is the first that is neither an option nor an option's value.
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"plivex"};
    std::string shown;
    for (const char* a : c.arguments) {
      argv.push_back(a);
      shown += std::string(" ") + a;
    }
    const int argc = static_cast<int>(argv.size());
    const StartCommand command = ReadCommandLine(argc, argv.data());
    EXPECT_EQ(command.word, c.word) << " in [plivex" << shown << ']';
    EXPECT_EQ(command.verbose, c.verbose) << " in [plivex" << shown << ']';
    EXPECT_EQ(command.settingsFile, c.settings) << " in [plivex" << shown << ']';
  }
}

}  // namespace
