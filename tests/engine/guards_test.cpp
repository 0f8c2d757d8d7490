// The guards that keep a job from spreading an accident into the backup: deletes that would take
// most of the target, folders whose disk is not mounted, and a preview that changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/walk_fixture.h"

namespace {

using Tree = std::vector<std::string>;

std::string Rel(std::string path) {
  std::replace(path.begin(), path.end(), '/', kSeparator);
  return path;
}

// Answers the question a job asks before it would delete most of the target, and keeps it.
class Asker : public JobEvents {
 public:
  explicit Asker(int yes) : yes_(yes) {}
  int ConfirmDeletes(const DeleteReport& held, uint64_t count, uint64_t targetEntries) override {
    ++asked;
    askedCount = count;
    askedEntries = targetEntries;
    for (const DeletedEntry& entry : held.items) paths.push_back(entry.path);
    return yes_;
  }
  int asked = 0;
  uint64_t askedCount = 0;
  uint64_t askedEntries = 0;
  Tree paths;

 private:
  int yes_;
};

// "k7" and the like; not "k" + std::to_string(i), of which GCC 12 at -O3 warns of an overlap that
// cannot happen.
std::string Named(const char* stem, int i) {
  return std::string(stem).append(std::to_string(i));
}

// A source of `kept` files and a target holding them and `extra` more files the source lacks.
void MakeTrees(WalkFixture& f, int kept, int extra) {
  for (int i = 0; i < kept; ++i) {
    WriteFile(f.S(Named("k", i)), "k");
    WriteFile(f.T(Named("k", i)), "k");
  }
  for (int i = 0; i < extra; ++i) WriteFile(f.T(Named("x", 100 + i)), "x");
}

TEST(MostOfTarget, HeldBackOnlyWhenMoreThanHalfAndAtLeastTwenty) {
  struct Case {
    int kept, extra, confirm, answer;
    int asked, deleted;
  };
  const Case cases[] = {
      {5, 30, 0, 0, 1, 0},   // 30 of 35: asked, No keeps them
      {5, 30, 0, 1, 1, 1},   // the question's Yes deletes them
      {5, 30, 1, 0, 0, 1},   // confirmed beforehand: nothing asked
      {1, 19, 0, 0, 0, 1},   // 19 of 20: too few to ask about
      {20, 20, 0, 0, 0, 1},  // 20 of 40 is not more than half
      {19, 21, 0, 0, 1, 0},  // 21 of 40 is
      {0, 0, 0, 0, 0, 1},    // an empty target: nothing to ask
  };
  for (const Case& c : cases) {
    WalkFixture f;
    MakeTrees(f, c.kept, c.extra);
    WriteFile(f.S("new.txt"), "n");
    f.confirmDeletes = c.confirm;
    Asker asker(c.answer);
    f.Run(1, &asker);
    const std::string in = " in [" + std::to_string(c.kept) + " kept, " + std::to_string(c.extra) +
                           " extra, confirm " + std::to_string(c.confirm) + ", answer " +
                           std::to_string(c.answer) + "]";
    EXPECT_EQ(asker.asked, c.asked) << in;
    // Copies go ahead whatever the deletes do.
    EXPECT_EQ(ReadFile(f.T("new.txt")), "n") << in;
    const size_t left = Snapshot(f.target).size();
    EXPECT_EQ(left, static_cast<size_t>(c.kept + 1 + (c.deleted ? 0 : c.extra))) << in;
    EXPECT_EQ(f.result.counts.entriesDeleted, c.deleted ? static_cast<uint64_t>(c.extra) : 0u)
        << in;
    EXPECT_EQ(f.result.heldMostOfTarget, c.deleted ? 0u : static_cast<uint64_t>(c.extra)) << in;
    if (c.deleted) {
      EXPECT_EQ(f.result.failures.count, 0u) << in << FailureList(f.result.failures);
      EXPECT_EQ(f.result.deletes.count, static_cast<uint64_t>(c.extra)) << in;
    } else {
      // One item for them all, and every held delete listed by path.
      ASSERT_EQ(f.result.failures.count, 1u) << in;
      EXPECT_EQ(f.result.failures.items[0].action, FailureAction::kKeptMostOfTarget) << in;
      EXPECT_EQ(f.result.failures.items[0].count, static_cast<uint64_t>(c.extra)) << in;
      ASSERT_EQ(f.result.held.items.size(), static_cast<size_t>(c.extra)) << in;
      EXPECT_EQ(f.result.held.items[0].path, "x100") << in;
      EXPECT_TRUE(std::is_sorted(asker.paths.begin(), asker.paths.end())) << in;
      EXPECT_EQ(f.result.deletes.count, 0u) << in;
    }
    if (c.asked) {
      EXPECT_EQ(asker.askedEntries, f.result.targetEntries) << in;
      EXPECT_GE(asker.askedEntries, static_cast<uint64_t>(c.kept + c.extra)) << in;
    }
  }
}

// A wrong target: one big folder the source lacks is most of it, counted with all it holds; once
// confirmed it goes in one delete, and the result says what went with it.
TEST(MostOfTarget, AFolderCountsWithAllItHolds) {
  WalkFixture f;
  MakeTrees(f, 3, 0);
  MakeFolder(f.T("Holiday videos"));
  MakeFolder(f.T("Holiday videos/2019"));
  for (int i = 0; i < 40; ++i) WriteFile(f.T(Named("Holiday videos/2019/v", i)), "v");
  WriteFile(f.T("old.txt"), "o");
  f.Run(1);
  EXPECT_EQ(f.result.heldMostOfTarget, 43u);
  EXPECT_EQ(f.result.targetEntries, 46u);
  EXPECT_EQ(Snapshot(f.target).size(), 46u);
  ASSERT_EQ(f.result.held.items.size(), 2u);
  EXPECT_EQ(f.result.held.items[0].entries, 42u);

  f.confirmDeletes = 1;
  f.Run(1);
  EXPECT_EQ(Snapshot(f.target), (Tree{"k0=k", "k1=k", "k2=k"}));
  ASSERT_EQ(f.result.deletes.items.size(), 2u);
  EXPECT_EQ(f.result.deletes.items[0].path, "Holiday videos");
  EXPECT_EQ(f.result.deletes.items[0].folder, 1);
  EXPECT_EQ(f.result.deletes.items[0].entries, 42u);
  EXPECT_EQ(f.result.deletes.items[1].path, "old.txt");
  EXPECT_EQ(f.result.deletes.items[1].entries, 1u);
  EXPECT_EQ(f.result.counts.entriesDeleted, 2u);
}

TEST(NotMounted, AFolderWhoseDiskIsNotMountedKeepsItsBackup) {
  struct Case {
    const char* unmounted;  // relative to the source, '/' between names
    int folderInSource;     // the mount point is there (empty), or gone altogether
    const char* keptPath;
  };
  const Case cases[] = {
      {"media/disk", 1, "media/disk"},
      {"media/disk", 0, "media/disk"},
      {"", 1, ""},  // the source root itself
  };
  for (const Case& c : cases) {
    WalkFixture f;
    MakeFolder(f.S("media"));
    if (c.folderInSource) MakeFolder(f.S("media/disk"));
    WriteFile(f.S("NOT-MOUNTED"), "bare");
    MakeFolder(f.T("media"));
    MakeFolder(f.T("media/disk"));
    for (int i = 0; i < 30; ++i) WriteFile(f.T(Named("media/disk/f", i)), "f");
    WriteFile(f.T("media/gone.txt"), "g");
    f.unmounted = {Rel(c.unmounted)};
    f.confirmDeletes = 1;  // this guard holds whatever the other says
    f.Run(1);
    const std::string in =
        std::string(" in [") + c.unmounted + ", " + (c.folderInSource ? "present" : "absent") + "]";
    EXPECT_EQ(Snapshot(f.T("media/disk")).size(), 30u) << in;
    EXPECT_EQ(ReadFile(f.T("NOT-MOUNTED")), "bare") << in;
    ASSERT_EQ(f.result.failures.count, 1u) << in << FailureList(f.result.failures);
    EXPECT_EQ(f.result.failures.items[0].action, FailureAction::kKeptNotMounted) << in;
    EXPECT_EQ(f.result.failures.items[0].path, Rel(c.keptPath)) << in;
    EXPECT_EQ(f.result.heldNotMounted, 1u) << in;
    // What lies beside it is pruned as usual, unless the whole source is the unmounted one.
    EXPECT_EQ(std::filesystem::exists(HostPath(f.T("media/gone.txt"))), *c.unmounted == '\0') << in;
  }
}

// Every entry below the folder with its last-write time and mode, to compare a tree before and
// after something that must not change it.
Tree FullSnapshot(const std::string& folder) {
  Tree lines;
  namespace fs = std::filesystem;
  const size_t base = HostPath(folder).generic_string().size();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(HostPath(folder))) {
    const fs::file_status status = fs::symlink_status(entry.path());
    lines.push_back(entry.path().generic_string().substr(base) + " " +
                    std::to_string(static_cast<int>(status.permissions())) + " " +
                    std::to_string(static_cast<long long>(
                        fs::last_write_time(entry.path()).time_since_epoch().count())));
  }
  for (const std::string& line : Snapshot(folder)) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string PlanLine(const PlannedAction& action) {
  const char* const words[] = {"delete ", "copy ", "create ", "kept "};
  return words[static_cast<int>(action.action)] + action.path +
         (action.folder ? std::string(1, kSeparator) : "");
}

TEST(Preview, ChangesNothingAndListsWhatTheRunThenDoes) {
  WalkFixture f;
  WriteFile(f.S("changed.txt"), "new", kBaseTime + 10 * kTick);
  WriteFile(f.T("changed.txt"), "old", kBaseTime);
  WriteFile(f.S("same.txt"), "s");
  WriteFile(f.T("same.txt"), "s");
  MakeFolder(f.S("new"));
  MakeFolder(f.S("new/deeper"));
  WriteFile(f.S("new/deeper/a.txt"), "a");
  WriteFile(f.S("new/b.txt"), "b");
  MakeFolder(f.T("gone"));
  WriteFile(f.T("gone/x.txt"), "x");
  WriteFile(f.T("gone.txt"), "g");
  // A folder became a file in the source.
  WriteFile(f.S("Reports"), "r");
  MakeFolder(f.T("Reports"));
  WriteFile(f.T("Reports/y.txt"), "y");

  const Tree before = FullSnapshot(f.target);
  const Tree sourceBefore = FullSnapshot(f.source);
  f.dryRun = 1;
  f.Run(1);
  EXPECT_EQ(FullSnapshot(f.target), before);
  EXPECT_EQ(FullSnapshot(f.source), sourceBefore);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  Tree planned;
  for (const PlannedAction& action : f.result.plan) planned.push_back(PlanLine(action));
  EXPECT_EQ(planned,
            (Tree{Rel("delete Reports/"), "copy Reports", "copy changed.txt", Rel("delete gone/"),
                  "delete gone.txt", Rel("create new/"), Rel("copy new/b.txt"),
                  Rel("create new/deeper/"), Rel("copy new/deeper/a.txt")}));
  const JobCounts preview = f.result.counts;

  f.dryRun = 0;
  f.Run(1);
  EXPECT_EQ(f.result.failures.count, 0u) << FailureList(f.result.failures);
  EXPECT_EQ(f.result.counts.filesCopied, preview.filesCopied);
  EXPECT_EQ(f.result.counts.foldersCreated, preview.foldersCreated);
  EXPECT_EQ(f.result.counts.entriesDeleted, preview.entriesDeleted);
  Tree deleted;
  for (const DeletedEntry& entry : f.result.deletes.items) deleted.push_back(entry.path);
  EXPECT_EQ(deleted, (Tree{"Reports", "gone", "gone.txt"}));
  EXPECT_EQ(Snapshot(f.target), Snapshot(f.source));
}

// A preview of a job that would take most of the target lists each held delete as kept.
TEST(Preview, ListsTheDeletesAGuardWouldHoldBack) {
  WalkFixture f;
  MakeTrees(f, 2, 25);
  f.dryRun = 1;
  Asker asker(1);
  f.Run(1, &asker);
  EXPECT_EQ(asker.asked, 0);
  EXPECT_EQ(Snapshot(f.target).size(), 27u);
  ASSERT_EQ(f.result.plan.size(), 25u);
  EXPECT_EQ(PlanLine(f.result.plan[0]), "kept x100");
  EXPECT_EQ(f.result.plan[0].heldBy, DeleteGuard::kMostOfTarget);
  EXPECT_EQ(f.result.heldMostOfTarget, 25u);
}

}  // namespace
