/*
 * Resolves a path with realpath, falling back to the given text when that fails, and reports that
 * folder names match case-sensitively.
 */
#include <climits>
#include <cstdlib>

#include "job/real_folder.h"

std::string RealFolder(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string real = resolved;
  std::free(resolved);
  return real;
}

int FolderNamesIgnoreCase() {
  return 0;
}
