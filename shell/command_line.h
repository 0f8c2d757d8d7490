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
