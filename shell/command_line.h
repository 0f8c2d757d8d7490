#pragma once
// Reading the command line. Pure functions over the text, so they build without the platform.
#include <string>

// Argument n of a whole command-line text (0 is the program itself); empty when there is none.
// Tokens split at blanks; a token opened by a double quote runs to the next one. No escapes.
std::string GetCommandArgument(const std::string& commandLine, int n);

// A copy with A-Z turned into a-z; every other byte, 0x80-0xFF included, unchanged.
std::string ToLowerAscii(const std::string& text);

// 1 when the argument asks for an automatic run: "x" in either case.
int IsAutomaticArgument(const std::string& argument);

// What the Linux program's options ask for. The Windows program has none: there any first
// argument but "x" starts the window.
enum StartOption { OPTION_NONE, OPTION_HELP, OPTION_VERSION, OPTION_UNKNOWN };

// The first option among argv[1..argc-1]: "-h"/"--help", "-V"/"--version", or any other word
// that starts with "-" (unknown) but "-v"/"--verbose". A lone "-" is no option. OPTION_NONE when
// there is none.
int ReadStartOption(int argc, const char* const* argv);

// 1 when "-v" or "--verbose" is among the arguments: a headless run that did everything then
// says so in one line.
int HasVerboseOption(int argc, const char* const* argv);

// The first argument that is not "-v" or "--verbose" (the one that may ask for an automatic
// run); empty when there is none.
std::string CommandWord(int argc, const char* const* argv);
