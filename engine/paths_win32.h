#pragma once
// The Windows side of ShellDelete, for the tests that can't make paths that long.
#include <string>

// The name ShellDelete hands the shell for the path: its full form when that fits in 254
// characters, else the path whole as given; empty when the path has no full form.
std::string ShellDeleteName(const std::string& path);
