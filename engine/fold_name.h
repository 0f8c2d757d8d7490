#pragma once
// Names as a disk that ignores letter case sees them (FAT, exFAT): two names with the same folded
// form are one name there.
#include <string>
#include <utility>
#include <vector>

// The name in lower case: ASCII letters, and in UTF-8 the letters of Latin-1, Latin Extended-A,
// Greek and Cyrillic. Every other byte stays as it is.
std::string FoldName(const std::string& name);

// The names of one folder by folded form, sorted: where a name is stored in other letters.
using FoldedNames = std::vector<std::pair<std::string, std::string>>;  // folded form, name

// Sorts the names after they were added as {FoldName(name), name}.
void SortFoldedNames(FoldedNames& names);

// The stored name that folds like `name`; empty when there is none.
std::string FindFoldedName(const FoldedNames& names, const std::string& name);
