// Telling a bare mount point from a source folder: the system's lists of disks to mount against
// the mount table, and what a job remembers of its source's mount points.
#include "job/mount_guard.h"

#include <gtest/gtest.h>

#include "engine/paths.h"
#include "job/delete_text.h"

namespace {

using Paths = std::vector<std::string>;

// The fstab text mixes a header comment, a blank line, leading spaces, an octal-escaped space, a
// trailing slash, a swap entry and a line with a single field.
TEST(MountGuard, FstabAndUnitsNameTheirMountPoints) {
  const std::string fstab =
      "# <file system> <mount point> <type> <options> <dump> <pass>\n"
      "UUID=1234 / ext4 errors=remount-ro 0 1\n"
      "\n"
      "  /dev/sdb1   /mnt/data   ext4 defaults,nofail 0 2\n"
      "/dev/sdc1 /media/My\\040Disk/ vfat noauto 0 0\n"
      "/swapfile none swap sw 0 0\n"
      "LABEL=x\n";
  // "/media/My\040Disk/" comes back as "/media/My Disk", with the escape decoded and the trailing
  // slash dropped. Swap's "none" and the one-field LABEL line give nothing.
  EXPECT_EQ(FstabMountPoints(fstab), (Paths{"/", "/mnt/data", "/media/My Disk"}));

  struct Case {
    const char* unit;
    const char* where;
  };
  // Where= is found under [Mount] even with spaces around "=" and a trailing slash. A key that
  // merely begins with "Where", or a relative path, yields an empty string.
  const Case units[] = {
      {"[Unit]\nDescription=Data\n[Mount]\nWhat=/dev/sdb1\nWhere=/srv/data\nType=ext4\n",
       "/srv/data"},
      {"[Mount]\n  Where = /srv/backup/ \n", "/srv/backup"},
      {"[Mount]\nWhereabouts=/x\nWhat=/dev/sdb1\n", ""},
      {"[Mount]\nWhere=relative\n", ""},
  };
  for (const Case& c : units)
    EXPECT_EQ(MountUnitWhere(c.unit), c.where) << " in [" << c.unit << ']';
}

TEST(MountGuard, OnlyListedMountPointsAtOrBelowTheSourceThatAreNotMountedCount) {
  const Paths listed = {"/",
                        "/home",
                        "/home/me/Photos",
                        "/home/me/Photos/card",
                        "/home/me2",
                        "/home/me/Photos/phone",
                        "/mnt/data"};
  const Paths mounted = {"/", "/home", "/home/me/Photos/phone"};
  // From "/home/me/Photos", the source itself is listed and unmounted, so it gives "", and "card"
  // lies below it. "phone" is mounted and left out, and "/home/me2" is not below "/home/me"
  // despite the shared prefix.
  EXPECT_EQ(ListedButNotMounted("/home/me/Photos", listed, mounted), (Paths{"", "card"}));
  EXPECT_EQ(ListedButNotMounted("/home/me", listed, mounted), (Paths{"Photos", "Photos/card"}));
  EXPECT_EQ(ListedButNotMounted("/mnt/data", listed, mounted), (Paths{""}));
  // No listed mount point lies at or below "/srv", so the result is empty.
  EXPECT_EQ(ListedButNotMounted("/srv", listed, mounted), Paths{});
  // The root of everything holds every listed mount point.
  EXPECT_EQ(ListedButNotMounted("/", {"/mnt/data"}, {"/"}), (Paths{"mnt/data"}));
}

TEST(MountGuard, TheStateRemembersOneSourcesMountPoints) {
  // The name holding a line break is left out of the text, so it cannot add a line of its own. The
  // empty name is still written, as "mount " with a trailing space.
  const std::string text = MountStateText("/home/me", {"", "Photos/card", "bad\nname"});
  EXPECT_EQ(text, "source /home/me\nmount \nmount Photos/card\n");
  EXPECT_EQ(ReadMountState(text, "/home/me"), (Paths{"", "Photos/card"}));
  // Another source's memory says nothing about this one.
  EXPECT_EQ(ReadMountState(text, "/home/me/Photos"), Paths{});
  // Empty state text remembers nothing for any source.
  EXPECT_EQ(ReadMountState("", "/home/me"), Paths{});
}

TEST(DeleteText, TheQuestionNamesFiveAndTheLinesTellFoldersApart) {
  // Of the six entries only "b" is a folder (the second field), and the count of 40 exceeds the
  // entries held.
  DeleteReport held;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
    held.items.push_back(DeletedEntry{name, name[0] == 'b', 1, DeleteGuard::kNone});
  }
  held.count = 40;
  const char sep[] = {kSeparator, '\0'};
  const std::string root = std::string("T") + sep;
  const std::string s = sep;
  // The question quotes the full count, 40, but names only the first five held entries, each after
  // the root. The folder "b" ends in a separator, and lines are joined by CRLF.
  EXPECT_EQ(DeleteQuestion(held, 40, root),
            "40 items in the target are not in the source and would be deleted for good, among "
            "them:\r\n\r\nT" +
                s + "a\r\nT" + s + "b" + s + "\r\nT" + s + "c\r\nT" + s + "d\r\nT" + s +
                "e\r\n\r\nDelete them?");
  // A folder's line adds the separator and its entry count in parentheses; a file's line, below,
  // shows the name alone.
  EXPECT_EQ(DeletedLine(DeletedEntry{"old", 1, 42, DeleteGuard::kNone}, root),
            "deleted T" + s + "old" + s + " (42 entries)");
  EXPECT_EQ(DeletedLine(DeletedEntry{"x.txt", 0, 1, DeleteGuard::kNone}, root),
            "deleted T" + s + "x.txt");
}

// A name may hold any byte but the separator: one with a line break or a terminal's escape must
// not forge a line of the question, the record, the -v lines or the preview.
TEST(DeleteText, NamesFromTheDiskForgeNoLine) {
  const char sep[] = {kSeparator, '\0'};
  const std::string root = std::string("T") + sep;
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"x\ndeleted /etc", "x\\ndeleted /etc"},
      {"y\r\ncopy z", "y\\r\\ncopy z"},
      {"\x1b[2Jwiped", "\\x1b[2Jwiped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    DeleteReport held;
    held.items.push_back(DeletedEntry{c.name, 0, 1, DeleteGuard::kNone});
    held.count = 30;
    const std::string question = DeleteQuestion(held, 30, root);
    // Each control character is shown as escape text (a line feed as backslash-n, ESC as \x1b), so
    // the quoted name stays within one line of the question.
    EXPECT_NE(question.find("\r\n" + root + c.shown + "\r\n"), std::string::npos) << question;
    EXPECT_EQ(DeletedLine(held.items[0], root), "deleted " + root + c.shown);

    JobResult result;
    // A delete and a copy of the same name give three preview lines. The first two are checked
    // word for word; every line must be free of CR, LF and ESC.
    result.plan.push_back(PlannedAction{PlanAction::kDelete, c.name, 0, DeleteGuard::kNone});
    result.plan.push_back(PlannedAction{PlanAction::kCopy, c.name, 0, DeleteGuard::kNone});
    const std::vector<std::string> lines = PreviewLines(result, root);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "delete " + root + c.shown);
    EXPECT_EQ(lines[1], "copy " + root + c.shown);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
    }
  }
}

}  // namespace
