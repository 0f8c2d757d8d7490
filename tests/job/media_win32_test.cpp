// The writable-media check on each kind of drive the system names. The test prefix maps one
// drive of each kind (cmake/wine-run.sh); C: is a fixed disk and Q: is no drive at all.
#include <gtest/gtest.h>

#include <windows.h>

#include "job/app_state.h"
#include "job/checks.h"
#include "job/fake_view.h"
#include "job/media_win32.h"
#include "job/messages.h"

namespace {

struct DriveCase {
  const char* target;
  UINT kind;
  int accepted;
};

TEST(WritableMedia, OnlyACdRomDriveRefusesTheTarget) {
  FakeView view;
  AppState state;
  state.view = &view;
  const DriveCase cases[] = {
      {"C:\\backup\\", DRIVE_FIXED, 1},
      {"F:\\backup\\", DRIVE_REMOVABLE, 1},
      {"M:\\backup\\", DRIVE_RAMDISK, 1},
      {"N:\\backup\\", DRIVE_REMOTE, 1},
      {"R:\\backup\\", DRIVE_CDROM, 0},
      {"r:\\", DRIVE_CDROM, 0},
      {"Q:\\backup\\", DRIVE_NO_ROOT_DIR, 1},
      {"\\\\server\\share\\", DRIVE_NO_ROOT_DIR, 1},  // no drive root in its first characters
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string root = std::string(c.target).substr(0, 3);
    ASSERT_EQ(GetDriveTypeA(root.c_str()), c.kind) << "the test prefix lacks this drive";
    view.messages.clear();
    EXPECT_EQ(CheckWritableMedia(state, c.target), c.accepted);
    const std::vector<std::string> expected =
        c.accepted ? std::vector<std::string>{}
                   : std::vector<std::string>{kNotWritableMediaMessage};
    EXPECT_EQ(view.messages, expected);
  }
  // A kind the system cannot tell is left for the copy to try.
  EXPECT_EQ(IsRefusedDriveType(DRIVE_UNKNOWN), 0);
}

}  // namespace
