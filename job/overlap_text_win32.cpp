/*
 * Returns FindText's result unchanged, whereas the POSIX form keeps only a result of 1.
 */
#include "job/checks.h"

int FindOverlapText(const std::string& target, const std::string& pattern) {
  return FindText(target, pattern);
}
