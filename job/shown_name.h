#pragma once
// Names as the program shows them (on stderr, in the record of a run, in the progress line and in
// the window's list of failures): a name may hold any byte but "/" and NUL, and one that holds
// a line break or a terminal's control sequence must not forge a line or steer the terminal.
#include <string>

// The text with control characters and bytes that are no valid UTF-8 written as escapes: "\n",
// "\r", "\t", else "\x1b" style (C1 controls too, as their two UTF-8 bytes). Everything else,
// valid UTF-8 included, stays as it is.
std::string ShownName(const std::string& text);
