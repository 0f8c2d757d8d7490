#pragma once
// Names as a disk that ignores letter case sees them (FAT, exFAT): two names with the same folded
// form are one name there.
#include <string>

// The name in lower case: ASCII letters, and in UTF-8 the letters of Latin-1, Latin Extended-A,
// Greek and Cyrillic. Every other byte stays as it is.
std::string FoldName(const std::string& name);
