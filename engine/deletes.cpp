#include "engine/deletes.h"

#include <algorithm>

static bool Before(const DeletedEntry& a, const DeletedEntry& b) {
  return a.path < b.path;
}

void SortDeletes(DeleteReport& report) {
  std::sort(report.items.begin(), report.items.end(), Before);
  if (report.items.size() > kDeletesKeptInFull) report.items.resize(kDeletesKeptInFull);
}

void RecordDelete(DeleteReport& report, DeletedEntry entry) {
  ++report.count;
  // Which are kept is decided by their paths once twice as many came, not by which came first.
  if (report.items.size() == 2 * kDeletesKeptInFull) SortDeletes(report);
  report.items.push_back(std::move(entry));
}
