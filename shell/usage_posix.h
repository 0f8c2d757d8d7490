#pragma once
// The Linux program's answers to its command-line options, given before any lock or display.

#include "shell/command_line.h"

// Prints the usage (stdout) or the version; for an unknown option, names it and prints the usage
// on stderr. Returns the exit code: 0, or 2 for an unknown option.
int AnswerStartOption(const StartCommand& command);
