// The resources that plivex.exe carries, read back from the built file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plivex_driver.h"

namespace {

// Language 1033 (0x0409); every lookup in Bytes asks for this language only, so a resource stored
// under another language reads as missing.
const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Each test loads plivex.exe anew as a data file, so its resources are read without running any of
// its code; TearDown's null check covers a failed load.
class Resources : public testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryExA(PlivexExePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  // The resource's bytes in language 1033; empty when it is missing.
  std::string Bytes(LPCSTR type, int id) {
    // Looked up by integer id through MAKEINTRESOURCEA; a null result, meaning a missing resource,
    // gives the empty string that the tests treat as absent.
    const HRSRC found = FindResourceExA(module_, type, MAKEINTRESOURCEA(id), kEnglishUs);
    if (!found) return std::string();
    const char* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    // The bytes are copied out of the loaded image, so the string stays valid after TearDown frees
    // the module.
    return std::string(data, SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

TEST_F(Resources, EveryResourceIsThereInEnglishUs) {
  struct Entry {
    LPCSTR type;
    int id;
  };
  const Entry entries[] = {{RT_ICON, 1}, {RT_ICON, 2},       {RT_ICON, 3},
                           {RT_ICON, 4}, {RT_GROUP_ICON, 2}, {RT_VERSION, 1},
                           {RT_HTML, 3}, {RT_HTML, 4},       {RT_MANIFEST, 1}};
  for (const Entry& entry : entries) {
    // The standard RT_ types are integer ids cast to pointers, so the failure message prints the
    // type's number, not a name.
    EXPECT_FALSE(Bytes(entry.type, entry.id).empty())
        << "type " << reinterpret_cast<UINT_PTR>(entry.type) << " id " << entry.id;
  }
}

TEST_F(Resources, HelpPageIsOneAsciiLineNamingItsLogoByTheFixedFileName) {
  const std::string page = Bytes(RT_HTML, 3);
  ASSERT_FALSE(page.empty());
  // No CR or LF anywhere: the whole page sits on one line.
  EXPECT_EQ(page.find_first_of("\r\n"), std::string::npos);
  for (unsigned char c : page) ASSERT_LT(c, 0x80) << "not plain ASCII";
  // rfind from position 0 can only match at the very start, so this is a starts-with check.
  EXPECT_EQ(page.rfind("<html>", 0), 0u) << "no byte-order mark or anything before the page";
  const char* parts[] = {
      "<title>Plivex by ",
      "src=\"res://plivex.exe/4\" width=\"205\" height=\"32\"",
      "<small>version 1.05</small>",
      "<b>Synchronize Target</b> - Items not found in the source folder will be deleted in the "
      "target folder.",
      "<b>Minimize On Use</b> - Causes the window to be minimized to the taskbar while processing.",
      "<b>Auto Exit</b> - Causes Plivex to exit after processing.",
      "<b>Target</b> - This is the destination folder.",
      "target=\"_blank\"",
  };
  for (const char* part : parts) EXPECT_NE(page.find(part), std::string::npos) << part;
}

TEST_F(Resources, LogoIsA205By32RgbPng) {
  const std::string png = Bytes(RT_HTML, 4);
  // 33 bytes cover the 8-byte signature, the IHDR chunk's length and type (4 + 4), its 13 data
  // bytes and its 4-byte CRC, so every offset read below lies inside the string.
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // PNG stores integers big-endian; each byte is taken unsigned before shifting so a byte of 0x80
  // or more does not sign-extend.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // IHDR data starts at offset 16: width at 16, height at 20, then bit depth at 24, colour type at
  // 25, compression and filter at 26 and 27, interlace at 28.
  EXPECT_EQ(be32(16), 205);
  EXPECT_EQ(be32(20), 32);
  EXPECT_EQ(png[24], 8) << "bit depth";
  EXPECT_EQ(png[25], 2) << "colour type: RGB without alpha";
  EXPECT_EQ(png[28], 0) << "not interlaced";
}

#pragma pack(push, 2)
// One entry of the icon group as stored in the resource; packing to 2 makes it 14 bytes (4 bytes,
// two WORDs, a DWORD, a WORD) with no trailing padding.
struct GroupEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(Resources, IconGroupListsFour8BitImagesInOrder) {
  const std::string group = Bytes(RT_GROUP_ICON, 2);
  // A 6-byte header of three WORDs (reserved, type, count), then four 14-byte entries: 62 bytes
  // exactly.
  ASSERT_EQ(group.size(), 6 + 4 * sizeof(GroupEntry));
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1) << "icon, not cursor";
  EXPECT_EQ(header[2], 4);
  const int sizes[] = {16, 32, 48, 96};
  for (int i = 0; i < 4; ++i) {
    GroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    SCOPED_TRACE(testing::Message() << "image " << i + 1);
    EXPECT_EQ(entry.width, sizes[i]);
    EXPECT_EQ(entry.height, sizes[i]);
    EXPECT_EQ(entry.bitCount, 8);
    EXPECT_EQ(entry.id, i + 1);
    // The entry's id names the RT_ICON resource holding that image, whose data starts with a
    // BITMAPINFOHEADER.
    const std::string image = Bytes(RT_ICON, entry.id);
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER bitmap;
    std::memcpy(&bitmap, image.data(), sizeof bitmap);
    EXPECT_EQ(bitmap.biWidth, sizes[i]);
    EXPECT_EQ(bitmap.biHeight, 2 * sizes[i]) << "colour image and transparency mask";
    EXPECT_EQ(bitmap.biBitCount, 8);
  }
}

TEST_F(Resources, VersionBlock) {
  const std::string path = PlivexExePath();
  DWORD ignored = 0;
  // A size of 0 means the version data could not be read; the empty block then stops the test at
  // the next assertion.
  std::string block(GetFileVersionInfoSizeA(path.c_str(), &ignored), '\0');
  ASSERT_FALSE(block.empty());
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u) << "0.1";
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000005u) << "0.5";
  EXPECT_EQ(fixed->dwProductVersionMS, 0u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, 4u);
  EXPECT_EQ(fixed->dwFileType, 0u);

  struct Text {
    const char* key;
    const char* value;  // null: any non-empty value
  };
  const Text texts[] = {{"CompanyName", nullptr},
                        {"FileDescription", "Quick Backup Utility"},
                        {"FileVersion", "1.05"},
                        {"InternalName", "Plivex"},
                        {"LegalCopyright", nullptr}};
  for (const Text& text : texts) {
    char* value = nullptr;
    // 040904B0 is language 0x0409 with code page 0x04B0, which is 1200, the same pair the
    // Translation value is checked for below.
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + text.key;
    ASSERT_TRUE(
        VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << text.key;
    if (text.value) {
      EXPECT_STREQ(value, text.value) << text.key;
    } else {
      EXPECT_GT(std::strlen(value), 0u) << text.key;
    }
  }
  // The keys stand in this order and no other key is there.
  const std::string raw = Bytes(RT_VERSION, 1);
  // Turns an ASCII key into its UTF-16LE bytes, each character followed by a zero byte, the form
  // the keys take inside the raw resource.
  auto wide = [](const char* text) {
    std::string bytes;
    for (const char* c = text; *c; ++c) bytes += std::string(1, *c) + '\0';
    return bytes;
  };
  size_t previous = 0;
  for (const Text& text : texts) {
    // Each key must lie after the previous one; previous starts at 0, and no key can sit at offset
    // 0 because the block's own header comes first.
    const size_t at = raw.find(wide(text.key));
    ASSERT_NE(at, std::string::npos) << text.key;
    EXPECT_GT(at, previous) << text.key << " out of order";
    previous = at;
  }
  for (const char* absent : {"ProductName", "OriginalFilename", "ProductVersion", "Comments"}) {
    EXPECT_EQ(raw.find(wide(absent)), std::string::npos) << absent;
  }
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // 4 bytes is one pair of WORDs, so exactly one translation is listed.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);
}

TEST_F(Resources, ManifestAsksForCommonControlsSixAndNothingElse) {
  const std::string manifest = Bytes(RT_MANIFEST, 1);
  const char* present[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
      "manifestVersion=\"1.0\"",
      "name=\"Plivex\"",
      "<description>Plivex</description>",
      "name=\"Microsoft.Windows.Common-Controls\"",
      "publicKeyToken=\"6595b64144ccf1df\"",
  };
  for (const char* part : present) EXPECT_NE(manifest.find(part), std::string::npos) << part;
  for (const char* part : {"requestedExecutionLevel", "compatibility", "dpiAware"}) {
    EXPECT_EQ(manifest.find(part), std::string::npos) << part;
  }
}

}  // namespace
