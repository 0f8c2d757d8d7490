/*
 * Checks on Linux that the resources compiled into the program equal the files of resources/ byte
 * for byte and pass the shared checks of resource_checks.h. Each embedded file comes as an
 * EmbeddedFile holding a data pointer and a size. Bytes turns it into a string so it can be
 * compared with what SourceFile reads from disk.
 */
#include <gtest/gtest.h>

#include <string>

#include "resource_checks.h"
#include "resources/embedded.h"

namespace {

std::string SourceFile(const char* name) {
  return ReadWholeFile(std::string(PLIVEX_RESOURCES_DIR) + "/" + name);
}

std::string Bytes(EmbeddedFile file) {
  // A null data pointer, as for an icon size that is not embedded, gives the empty string instead
  // of a string built from null.
  return file.data ? std::string(reinterpret_cast<const char*>(file.data), file.size) : "";
}

TEST(EmbeddedFiles, EqualTheSourceFiles) {
  struct Case {
    const char* name;
    EmbeddedFile file;
  };
  const Case cases[] = {
      {"logo.png", LogoPng()},      {"icon-16.png", IconPng(16)}, {"icon-32.png", IconPng(32)},
      {"icon-48.png", IconPng(48)}, {"icon-96.png", IconPng(96)},
  };
  for (const Case& c : cases) {
    const std::string expected = SourceFile(c.name);
    // ReadWholeFile gives "" for a file it cannot read, so an unreadable source stops the test
    // here instead of being compared with nothing.
    ASSERT_FALSE(expected.empty()) << c.name;
    EXPECT_EQ(c.file.size, expected.size()) << c.name;
    EXPECT_TRUE(Bytes(c.file) == expected) << c.name << " differs from the embedded bytes";
  }
}

TEST(EmbeddedFiles, IconOfAnotherSizeIsAbsent) {
  for (int pixels : {0, -16, 1, 15, 24, 64, 128, 256}) {
    const EmbeddedFile icon = IconPng(pixels);
    EXPECT_EQ(icon.data, nullptr) << pixels;
    EXPECT_EQ(icon.size, 0u) << pixels;
  }
}

// The Linux program's page names its own command; the page file keeps the Windows program's.
TEST(EmbeddedFiles, HelpPageHoldsEveryText) {
  const std::string page = Bytes(HelpPage());
  std::string source = SourceFile("help.html");
  ExpectHelpPage(page, "plivex x");
  ExpectHelpPage(source, "Plivex x");
  const std::string windowsCommand = "<b>Plivex x</b>";
  const size_t at = source.find(windowsCommand);
  ASSERT_NE(at, std::string::npos);
  // Only the first occurrence is swapped, and the page must then equal the edited file exactly.
  source.replace(at, windowsCommand.size(), "<b>plivex x</b>");
  EXPECT_TRUE(page == source) << "the Linux page differs from help.html in more than the command";
}

TEST(EmbeddedFiles, LogoIsRgbOf205By32) {
  ExpectPng(Bytes(LogoPng()), 205, 32, 2);
}

TEST(EmbeddedFiles, IconsAreRgbaOfTheirSize) {
  for (unsigned pixels : {16u, 32u, 48u, 96u}) {
    SCOPED_TRACE(pixels);
    ExpectPng(Bytes(IconPng(static_cast<int>(pixels))), pixels, pixels, 6);
  }
}

// The Linux program carries no manifest, but the file is checked here as well so that a broken
// edit shows up without a Windows build.
TEST(ResourceFiles, ManifestDeclaresOnlyTheCommonControls) {
  ExpectManifest(SourceFile("plivex.manifest"));
}

}  // namespace
