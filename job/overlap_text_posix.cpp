#include "job/checks.h"

// Every path starts at the one root: a source found further in names another folder.
int FindOverlapText(const std::string& target, const std::string& pattern) {
  return FindText(target, pattern) == 1 ? 1 : 0;
}
