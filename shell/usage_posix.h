#pragma once
// The Linux program's answers to its command-line options, given before any lock or display.

// Prints the usage (stdout) or the version, or the usage on stderr for an unknown option;
// returns the exit code: 0, or 2 for an unknown option. option is one of StartOption.
int AnswerStartOption(int option);
