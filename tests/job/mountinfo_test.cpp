/*
 * Checks FindMountForPath against a hand-made mountinfo table. It must pick the mount whose mount
 * point holds the path and give back that line's mount point and "major:minor" device. Lines that
 * are malformed, or that lack the "-" field, must be skipped.
 */
#include <gtest/gtest.h>

#include "job/mountinfo.h"

namespace {

// The fields are id, parent, device, root, mount point, options and optional tags, then "-", type,
// source and super options. Mount points use octal escapes (\040 a space, \134 a backslash), and
// "/srv" appears twice so the later line must win.
const char kMountinfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
    "garbage without enough fields\n"
    "\n"
    "30 22 7:0 / /mnt/cd ro,relatime shared:7 - iso9660 /dev/loop0 ro\n"
    "31 22 11:0 / /media/ann/My\\040Disc ro,nosuid shared:50 master:2 - udf /dev/sr0 ro\n"
    "32 22 11:1 / /media/dvd ro - ext2 /dev/sr1 ro\n"
    "33 22 8:17 / /mnt/cdrom rw - ext4 /dev/sdb1 rw\n"
    "34 30 0:41 / /mnt/cd/inner rw - tmpfs tmpfs rw\n"
    "35 22 7:1 / /srv ro - iso9660 /dev/loop1 ro\n"
    "36 22 8:33 / /srv rw - ext4 /dev/sdc1 rw\n"
    "37 22 0:50 / /back\\134slash rw - udf /dev/loop2 rw\n"
    "38 22 0:51 / /nodash rw ext4 /dev/sdd1 rw\n";

struct MountCase {
  const char* path;
  const char* mountPoint;
  const char* device;
};

// "/mnt/cdrom/x" must not match "/mnt/cd": a mount point counts as a prefix only when the path
// goes on with a separator or ends there.
const MountCase kMountCases[] = {
    {"/home/ann/backup", "/", "8:1"},
    {"/", "/", "8:1"},
    {"/mnt/cd", "/mnt/cd", "7:0"},
    {"/mnt/cd/photos/2020", "/mnt/cd", "7:0"},
    {"/mnt/cdrom/x", "/mnt/cdrom", "8:17"},                  // a longer name is no sub-folder
    {"/mnt/cd/inner/x", "/mnt/cd/inner", "0:41"},            // a mount inside another
    {"/media/ann/My Disc/a", "/media/ann/My Disc", "11:0"},  // escaped space
    {"/media/dvd/film", "/media/dvd", "11:1"},
    {"/srv/data", "/srv", "8:33"},  // the mount listed last lies on top
    {"/back\\slash/x", "/back\\slash", "0:50"},
    {"/nodash/x", "/", "8:1"},  // a line without the separator is skipped
};

TEST(MountinfoTest, PicksTheMountHoldingThePath) {
  for (const MountCase& c : kMountCases) {
    MountEntry mount;
    ASSERT_EQ(FindMountForPath(kMountinfo, c.path, mount), 1) << "path [" << c.path << "]";
    EXPECT_EQ(mount.mountPoint, c.mountPoint) << "path [" << c.path << "]";
    EXPECT_EQ(mount.device, c.device) << "path [" << c.path << "]";
  }
}

// Neither table has a root line, so "/home" has no mount holding it and 0 comes back.
TEST(MountinfoTest, NoMountWithoutAMatchingLine) {
  MountEntry mount;
  EXPECT_EQ(FindMountForPath("", "/home", mount), 0);
  EXPECT_EQ(FindMountForPath("30 22 7:0 / /mnt/cd ro - iso9660 /dev/loop0 ro\n", "/home", mount),
            0);
}

}  // namespace
