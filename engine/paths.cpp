/*
 * Portable path helpers.
 */
#include "engine/paths.h"

void EnsureTrailingSeparator(std::string& path) {
  if (path.empty() || path.back() != kSeparator) path += kSeparator;
}

// The folder must already end in the separator: "a/" and "b" give "a/b", while "a" and "b" give
// "ab".
std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder + name;
}

static int IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r';
}

// "  x \n" gives "x"; an all-blank text gives "".
std::string TrimBlanks(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}
