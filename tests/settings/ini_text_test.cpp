/*
 * Tests the text-level INI helpers. SetIniValue rewrites one key of a section inside the whole
 * file text, FindIniValue reads a value back, and IsStorableIniText tells whether a value fits on
 * one line.
 */
#include <gtest/gtest.h>

#include "settings/ini_text.h"

namespace {

struct SetCase {
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// Keys match whatever their case and take the caller's spelling, and a missing key goes after the
// section's last non-blank line. A missing section goes at the end, using the file's own line end
// (CRLF or LF). Only the first matching section and key change, and commented lines never match.
const SetCase kSetCases[] = {
    {"", "Profile", "Auto Exit", "1", "[Profile]\nAuto Exit=1\n"},
    {"[Profile]\r\nAuto Exit=0\r\nSource Folder=/a/\r\n", "Profile", "auto exit", "1",
     "[Profile]\r\nauto exit=1\r\nSource Folder=/a/\r\n"},
    {"# kept\r\n[Profile]\r\nA=1", "Profile", "B", "2", "# kept\r\n[Profile]\r\nA=1\r\nB=2\r\n"},
    {"[Profile]\nA=1\r\n  ; odd  \n[Other]\nB=2", "Profile", "A", "3",
     "[Profile]\nA=3\r\n  ; odd  \n[Other]\nB=2"},
    {"[Profile]\nA=1\n\n[Other]\nB=2\n", "Profile", "C", "3",
     "[Profile]\nA=1\nC=3\n\n[Other]\nB=2\n"},
    {"[Other]\nB=2", "Profile", "A", "1", "[Other]\nB=2\n[Profile]\nA=1\n"},
    {"[Other]\r\nB=2", "Profile", "A", "1", "[Other]\r\nB=2\r\n[Profile]\r\nA=1\r\n"},
    {"[Profile]\nA=1\n[Profile]\nA=2\n", "Profile", "A", "9", "[Profile]\nA=9\n[Profile]\nA=2\n"},
    {"[Profile]\nA=1\nA=2\n", "Profile", "A", "", "[Profile]\nA=\nA=2\n"},
    {"[Profile]\n; A=1\nA = 1\n", "Profile", "A", "5", "[Profile]\n; A=1\nA=5\n"},
    {"[Profile]\n", "Profile", "A", "1", "[Profile]\nA=1\n"},
};

TEST(IniTextTest, SetValueTable) {
  for (const SetCase& c : kSetCases) {
    EXPECT_EQ(SetIniValue(c.before, c.section, c.key, c.value), c.after)
        << "before [" << c.before << "] " << c.section << "/" << c.key << "=" << c.value;
  }
}

TEST(IniTextTest, SetThenFindGivesTheValueBack) {
  std::string text = "[Other]\nSource Folder=/other/\n";
  text = SetIniValue(text, "Profile", "Source Folder", "/a=b[c];d/");
  std::string value;
  // The value holds =, [ and ] and ; yet reads back whole.
  ASSERT_EQ(FindIniValue(text, "PROFILE", "source folder", value), 1);
  EXPECT_EQ(value, "/a=b[c];d/");
  ASSERT_EQ(FindIniValue(text, "Other", "Source Folder", value), 1);
  EXPECT_EQ(value, "/other/");
  EXPECT_EQ(FindIniValue(text, "Profile", "Target Folder", value), 0);
  EXPECT_EQ(FindIniValue(text, "Missing", "Source Folder", value), 0);
}

TEST(IniTextTest, LineBreaksCannotBeStored) {
  EXPECT_EQ(IsStorableIniText("/a b/\t=;[x]"), 1);
  EXPECT_EQ(IsStorableIniText("/a\nb/"), 0);
  EXPECT_EQ(IsStorableIniText("/a\rb/"), 0);
}

}  // namespace
