// Volumes mounted in folders of the source: the reparse data that names one, whether it answers,
// and the folders a job then keeps, from what is there now and what the last run saw.
#include "job/mount_guard_win32.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/sandbox.h"
#include "job/mount_guard.h"

namespace {

using Paths = std::vector<std::string>;

// Reparse data as the system lays it out: tag, data length, reserved, the substitute name's
// offset and length, the print name's, then both names (the print name after the substitute).
std::vector<unsigned char> MountData(DWORD tag, const std::wstring& substitute,
                                     const std::wstring& print = L"") {
  const size_t names = (substitute.size() + 1 + print.size() + 1) * 2;
  std::vector<unsigned char> data(16 + names, 0);
  const WORD header[] = {static_cast<WORD>(8 + names),
                         0,
                         0,
                         static_cast<WORD>(substitute.size() * 2),
                         static_cast<WORD>((substitute.size() + 1) * 2),
                         static_cast<WORD>(print.size() * 2)};
  std::memcpy(data.data(), &tag, 4);
  std::memcpy(data.data() + 4, header, sizeof header);
  std::memcpy(data.data() + 16, substitute.data(), substitute.size() * 2);
  std::memcpy(data.data() + 16 + (substitute.size() + 1) * 2, print.data(), print.size() * 2);
  return data;
}

const wchar_t kGuid[] = L"{0a1b2c3d-1111-2222-3333-444455556666}";

TEST(VolumeMounts, OnlyAMountPointNamingAVolumeLeadsToOne) {
  const std::wstring volume = std::wstring(L"\\\\?\\Volume") + kGuid + L"\\";
  const struct {
    const char* name;
    std::vector<unsigned char> data;
    std::wstring expected;
  } cases[] = {
      {"volume",
       MountData(IO_REPARSE_TAG_MOUNT_POINT, std::wstring(L"\\??\\Volume") + kGuid + L"\\"),
       volume},
      {"volume, print name too",
       MountData(IO_REPARSE_TAG_MOUNT_POINT, std::wstring(L"\\??\\Volume") + kGuid + L"\\",
                 L"D:\\"),
       volume},
      {"no final separator",
       MountData(IO_REPARSE_TAG_MOUNT_POINT, std::wstring(L"\\??\\Volume") + kGuid), volume},
      {"other case", MountData(IO_REPARSE_TAG_MOUNT_POINT, std::wstring(L"\\??\\VOLUME") + kGuid),
       std::wstring(L"\\\\?\\VOLUME") + kGuid + L"\\"},
      {"junction to a folder", MountData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\C:\\data\\"), L""},
      {"symbolic link", MountData(IO_REPARSE_TAG_SYMLINK, std::wstring(L"\\??\\Volume") + kGuid),
       L""},
      {"a path below the volume",
       MountData(IO_REPARSE_TAG_MOUNT_POINT, std::wstring(L"\\??\\Volume") + kGuid + L"\\data"),
       L""},
      {"no closing brace", MountData(IO_REPARSE_TAG_MOUNT_POINT, L"\\??\\Volume{0a1b2c3d"), L""},
      {"empty", {}, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MountedVolumeOf(c.data.data(), c.data.size()), c.expected) << c.name;
  }
}

// Data that does not hold together is read no further than it reaches.
TEST(VolumeMounts, DataThatDoesNotHoldTogetherLeadsNowhere) {
  const std::vector<unsigned char> whole =
      MountData(IO_REPARSE_TAG_MOUNT_POINT, std::wstring(L"\\??\\Volume") + kGuid + L"\\");
  ASSERT_FALSE(MountedVolumeOf(whole.data(), whole.size()).empty());
  struct Damage {
    const char* name;
    size_t offset;  // of the word changed
    WORD value;
  };
  const Damage damages[] = {
      {"data length past the end", 4, 0x7fff},   {"data length shorter than the header", 4, 4},
      {"name past the data", 8, 0x7000},         {"odd offset", 8, 1},
      {"name longer than the data", 10, 0x7ff0},
  };
  for (const Damage& d : damages) {
    std::vector<unsigned char> data = whole;
    std::memcpy(data.data() + d.offset, &d.value, sizeof d.value);
    EXPECT_EQ(MountedVolumeOf(data.data(), data.size()), L"") << d.name;
  }
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    EXPECT_EQ(MountedVolumeOf(whole.data(), cut), L"") << "cut at " << cut;
  }
}

TEST(VolumeMounts, AVolumeThatIsNotThereDoesNotAnswer) {
  wchar_t volume[MAX_PATH] = L"";
  ASSERT_TRUE(GetVolumeNameForVolumeMountPointW(L"C:\\", volume, MAX_PATH));
  EXPECT_EQ(VolumeAnswers(volume), 1) << "the system drive's volume";
  EXPECT_EQ(VolumeAnswers(std::wstring(L"\\\\?\\Volume") + kGuid + L"\\"), 0);
}

TEST(VolumeMounts, WhatIsThereNow) {
  Sandbox box;
  MakeFolder(box.Path("plain"));
  WriteFile(box.Path("file.txt"), "f");
  EXPECT_EQ(MountPlaceAt(box.Path("plain")), MountPlace::kPlain);
  EXPECT_EQ(MountPlaceAt(box.Path("file.txt")), MountPlace::kNone);
  EXPECT_EQ(MountPlaceAt(box.Path("missing")), MountPlace::kGone);
}

TEST(VolumeMounts, RelativeBelowIgnoresCase) {
  const struct {
    const char* root;
    const char* path;
    int below;
    const char* relative;
  } cases[] = {
      {"C:\\Data", "C:\\Data", 1, ""},           {"C:\\Data", "c:\\data\\Disk", 1, "Disk"},
      {"C:\\Data", "C:\\Data\\a\\b", 1, "a\\b"}, {"C:\\Data", "C:\\Database", 0, ""},
      {"C:\\", "C:\\mnt\\disk", 1, "mnt\\disk"}, {"C:\\Data", "D:\\Data\\x", 0, ""},
  };
  for (const auto& c : cases) {
    std::string relative;
    EXPECT_EQ(RelativeBelowWin32(c.root, c.path, relative), c.below) << c.path;
    if (c.below) {
      EXPECT_EQ(relative, c.relative) << c.path;
    }
  }
}

// A folder that held a volume at the last run and is now a plain folder is kept, spelled as the
// source lists it, and one gone altogether as remembered (its volume may have taken it along); one
// never remembered is not; the source itself is looked at too.
TEST(VolumeMounts, ARememberedMountedFolderNowPlainOrGoneIsKept) {
  Sandbox box;
  const std::string source = box.Path("source\\");
  MakeFolder(source);
  MakeFolder(box.Path("source/media"));
  MakeFolder(box.Path("source/media/Disk"));
  MakeFolder(box.Path("source/other"));
  EXPECT_EQ(UnmountedSourceFolders(source, {}), Paths{});
  EXPECT_EQ(UnmountedSourceFolders(source, {"MEDIA\\disk", "gone"}),
            (Paths{"media\\Disk", "gone"}));
  EXPECT_EQ(UnmountedSourceFolders(box.Path("source"), {""}), (Paths{""}));
}

// The state lies beside the record, named after it, and remembers what was held back for this
// source alone (wine mounts no volume in a folder, so nothing else is found to remember).
TEST(VolumeMounts, TheStateBesideTheRecordRemembersWhatWasHeld) {
  Sandbox box;
  EXPECT_EQ(MountStatePath(box.Path("Plivex.log")), box.Path("Plivex.mounts"));
  EXPECT_EQ(MountStatePath(box.Path("a.b/Plivex")), box.Path("a.b/Plivex.mounts"));
  EXPECT_EQ(MountStatePath(""), "");
  const std::string state = box.Path("Plivex.mounts");
  const std::string source = box.Path("source\\");
  MakeFolder(source);
  SaveMountState(state, source, {"media\\Disk"});
  EXPECT_EQ(LoadMountState(state, source), (Paths{"media\\Disk"}));
  // The same folder written without its separator is the same source.
  EXPECT_EQ(LoadMountState(state, box.Path("source")), (Paths{"media\\Disk"}));
  EXPECT_EQ(LoadMountState(state, box.Path("other\\")), Paths{});
  EXPECT_EQ(LoadMountState(box.Path("none.mounts"), source), Paths{});
}

}  // namespace
