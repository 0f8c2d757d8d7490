/*
 * Checks on Windows the resources linked into this test's own executable. Each must exist in
 * English (US) only, and the page, logo and manifest must be the unchanged source files. The icon
 * group and its four images must agree with plivex.ico and be accepted by the system, and the
 * version block must carry the expected fixed fields, strings and key order. The code shows type
 * 23 holding the page and logo, 24 the manifest, 14 the icon group, 3 the icon images 1 to 4 and
 * 16 the version block. Word and Dword decode little-endian fields, and ReadNode with ChildrenOf
 * walk the raw version block as a tree.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resource_checks.h"

namespace {

const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033
// Order matters: group entry i and icon image id i + 1 are both expected to have the size
// kIconSizes[i].
const int kIconSizes[] = {16, 32, 48, 96};

// The resource's bytes in this test's own .exe, in language 1033; "" when it is not there.
std::string ResourceBytes(WORD type, WORD id) {
  // A null module means this executable; the language is fixed, so a resource stored only under
  // another language counts as absent.
  HRSRC found = FindResourceExA(nullptr, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id), kEnglishUs);
  if (!found) return "";
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return "";
  return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

// Enumeration callback: list carries the vector pointer that LanguagesOf passes, and returning
// TRUE asks for the next language.
BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR list) {
  reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
  return TRUE;
}

std::vector<WORD> LanguagesOf(WORD type, WORD id) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(nullptr, MAKEINTRESOURCEA(type), MAKEINTRESOURCEA(id), AddLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

// A source file of resources/, read through wine's drive Z:, which maps the Linux root.
std::string SourceFile(const char* name) {
  std::string path = std::string("Z:") + PLIVEX_RESOURCES_DIR + "/" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return ReadWholeFile(path);
}

// Little-endian 16-bit field at offset at; the caller must keep at + 1 inside bytes. The bytes
// 0x34 0x12 give 0x1234.
unsigned Word(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

uint32_t Dword(const std::string& bytes, size_t at) {
  return Word(bytes, at) | uint32_t{Word(bytes, at + 2)} << 16;
}

std::string ExePath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

TEST(Resources, EachIsPresentOnlyInEnglishUs) {
  struct Case {
    WORD type;
    WORD id;
  };
  const Case cases[] = {{23, 3}, {23, 4}, {24, 1}, {14, 2}, {16, 1},
                        {3, 1},  {3, 2},  {3, 3},  {3, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(LanguagesOf(c.type, c.id), std::vector<WORD>{kEnglishUs})
        << "type " << c.type << " id " << c.id;
  }
}

TEST(Resources, PageLogoAndManifestAreTheSourceFiles) {
  struct Case {
    WORD type;
    WORD id;
    const char* file;
  };
  const Case cases[] = {{23, 3, "help.html"}, {23, 4, "logo.png"}, {24, 1, "plivex.manifest"}};
  for (const Case& c : cases) {
    const std::string expected = SourceFile(c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    EXPECT_TRUE(ResourceBytes(c.type, c.id) == expected) << c.file << " is not embedded as is";
  }
}

TEST(Resources, PageLogoAndManifestHoldTheirContent) {
  ExpectHelpPage(ResourceBytes(23, 3), "Plivex x");
  ExpectPng(ResourceBytes(23, 4), 205, 32, 2);
  ExpectManifest(ResourceBytes(24, 1));
}

TEST(Resources, IconGroupListsFourImagesOf8Bits) {
  const std::string group = ResourceBytes(14, 2);
  // A group is a 6-byte header (reserved, type, count) followed by one 14-byte entry per image, so
  // four images give 6 + 56 = 62 bytes.
  ASSERT_EQ(group.size(), 6u + 4 * 14) << "header and four entries";
  EXPECT_EQ(Word(group, 0), 0u);
  EXPECT_EQ(Word(group, 2), 1u) << "type icon";
  ASSERT_EQ(Word(group, 4), 4u) << "image count";
  for (int i = 0; i < 4; ++i) {
    // Entry fields are width and height bytes at 0 and 1, bit count at 6, image size at 8 and
    // image id at 12; entry 2 starts at 6 + 28 = 34.
    const size_t at = 6 + 14 * static_cast<size_t>(i);
    const unsigned pixels = static_cast<unsigned>(kIconSizes[i]);
    EXPECT_EQ(static_cast<unsigned char>(group[at]), pixels) << "width of entry " << i;
    EXPECT_EQ(static_cast<unsigned char>(group[at + 1]), pixels) << "height of entry " << i;
    EXPECT_EQ(Word(group, at + 6), 8u) << "bits per pixel of entry " << i;
    EXPECT_EQ(Word(group, at + 12), static_cast<unsigned>(i + 1)) << "image id of entry " << i;
    EXPECT_EQ(Dword(group, at + 8), ResourceBytes(3, static_cast<WORD>(i + 1)).size())
        << "size of entry " << i;
    // The system picks the image of each size from the group.
    const int picked =
        LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(const_cast<char*>(group.data())), TRUE,
                                    kIconSizes[i], kIconSizes[i], LR_DEFAULTCOLOR);
    // Given the group as an icon (TRUE), the lookup must return the id whose entry has the
    // requested size, so ids 1 to 4 follow the order of kIconSizes.
    EXPECT_EQ(picked, i + 1) << "for " << pixels << " pixels";
  }
}

TEST(Resources, IconImagesAre8BitBitmapsWithMask) {
  const std::string ico = SourceFile("plivex.ico");
  // An .ico file has the same 6-byte header, but its entries are 16 bytes long and end in a file
  // offset instead of an id.
  ASSERT_GE(ico.size(), 6u + 4 * 16);
  for (int i = 0; i < 4; ++i) {
    const int pixels = kIconSizes[i];
    SCOPED_TRACE(pixels);
    const std::string image = ResourceBytes(3, static_cast<WORD>(i + 1));
    ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, pixels);
    EXPECT_EQ(header.biHeight, 2 * pixels) << "colour and mask";
    EXPECT_EQ(header.biBitCount, 8);
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    const size_t palette = 40;
    const size_t colours = palette + 256 * 4;
    // Each 1-bit mask row is padded to 4 bytes: 16 pixels give (16 + 31) / 32 * 4 = 4 bytes, 48
    // give 8 and 96 give 12.
    const size_t maskStride = static_cast<size_t>((pixels + 31) / 32 * 4);
    // Layout: a 40-byte header, 256 four-byte palette colours, one index byte per pixel, then the
    // mask. At 16 pixels the mask starts at 40 + 1024 + 256 = 1320, and the image totals 1320 + 4
    // * 16 = 1384 bytes.
    const size_t mask = colours + static_cast<size_t>(pixels * pixels);
    ASSERT_EQ(image.size(), mask + maskStride * static_cast<size_t>(pixels));

    // The same bytes as the image in plivex.ico.
    const size_t entry = 6 + 16 * static_cast<size_t>(i);
    // The .ico entry holds the image size at offset 8 and its position in the file at 12, so this
    // cuts the matching image out of the file.
    EXPECT_TRUE(ico.substr(Dword(ico, entry + 12), Dword(ico, entry + 8)) == image);

    // Rows run bottom-up; a set mask bit is transparent, and its colour must be black.
    auto transparent = [&](int x, int y) {
      const size_t row = static_cast<size_t>(pixels - 1 - y);
      const unsigned char bits = static_cast<unsigned char>(image[mask + row * maskStride + x / 8]);
      // The leftmost pixel of each byte is its highest bit: x = 9 reads bit 0x40 of the row's
      // second byte.
      return (bits & (0x80 >> (x % 8))) != 0;
    };
    auto colour = [&](int x, int y) {
      const size_t row = static_cast<size_t>(pixels - 1 - y);
      const size_t index = static_cast<unsigned char>(image[colours + row * pixels + x]);
      // The index byte selects a palette entry, and the mask drops the fourth, reserved byte of
      // that colour.
      return Dword(image, palette + 4 * index) & 0xFFFFFFu;
    };
    EXPECT_TRUE(transparent(0, 0)) << "upper left corner is ground";
    EXPECT_TRUE(transparent(pixels - 1, pixels - 1)) << "lower right corner is ground";
    EXPECT_EQ(colour(0, 0), 0u);
    // The point scales with the icon: 71 and 30 of 96 give (11, 5) at 16 pixels and (23, 10) at
    // 32.
    const int x = pixels * 71 / 96;
    const int y = pixels * 30 / 96;
    EXPECT_FALSE(transparent(x, y)) << "inside the upper window";

    // The system building an icon from the bytes shows it accepts the format; 0x00030000 is the
    // format version this call expects for icon data.
    HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
                                          static_cast<DWORD>(image.size()), TRUE, 0x00030000,
                                          pixels, pixels, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr) << "the system refuses the image";
    if (icon) DestroyIcon(icon);
  }
}

TEST(Resources, VersionBlockFixedPart) {
  const std::string exe = ExePath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version block in " << exe;
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, block.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each MS field holds the first two version parts as its high and low words, and each LS field
  // holds the last two.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u) << "0.1";
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000005u) << "0.5";
  EXPECT_EQ(fixed->dwProductVersionMS, 0u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_UNKNOWN));
  EXPECT_EQ(fixed->dwFileSubtype, 0u);
  EXPECT_EQ(fixed->dwFileDateMS, 0u);
  EXPECT_EQ(fixed->dwFileDateLS, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The translation value is a list of language and code page pairs of two WORDs each, so 4 bytes
  // is one pair.
  ASSERT_EQ(length, 4u) << "exactly one language and code page";
  EXPECT_EQ(translation[0], 0x0409);
  // 1200 is 0x04B0, so this pair names the 040904B0 string table queried below.
  EXPECT_EQ(translation[1], 1200);
}

struct StringCase {
  const char* key;
  const char* value;
};
const StringCase kVersionStrings[] = {
    {"CompanyName", "Plivex Project"},
    {"FileDescription", "Quick Backup Utility"},
    {"FileVersion", "1.05"},
    {"InternalName", "Plivex"},
    {"LegalCopyright", "Copyright (C) 2026 Plivex Project."},
};

TEST(Resources, VersionStrings) {
  const std::string exe = ExePath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, block.data()));
  for (const StringCase& c : kVersionStrings) {
    const std::string query = std::string("\\StringFileInfo\\040904B0\\") + c.key;
    char* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(
        VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
        << c.key;
    EXPECT_STREQ(value, c.value) << c.key;
  }
}

// One node of the raw block: wLength, wValueLength, wType, a UTF-16 key, then value and children,
// each aligned to 4 bytes.
struct VersionNode {
  size_t start;
  size_t end;
  std::string key;
  size_t children;
};

VersionNode ReadNode(const std::string& raw, size_t at) {
  VersionNode node{at, at + Word(raw, at), "", 0};
  const unsigned valueLength = Word(raw, at + 2);
  const bool text = Word(raw, at + 4) == 1;
  size_t p = at + 6;
  // Each UTF-16 unit of the key is kept as its low byte, which holds the ASCII keys of a version
  // block; the loop also stops at the end of raw.
  while (p + 1 < raw.size() && Word(raw, p) != 0) {
    node.key += static_cast<char>(Word(raw, p));
    p += 2;
  }
  // Skip the two-byte terminator and round up to 4: for the root key VS_VERSION_INFO, 6 + 15 * 2 =
  // 36, plus 2 is 38, which rounds to 40.
  p = (p + 2 + 3) & ~size_t{3};
  // A text value (wType 1) counts UTF-16 units and a binary one counts bytes; the root's value is
  // the 52-byte fixed part, so its children start at 92.
  p += text ? valueLength * 2 : valueLength;
  node.children = (p + 3) & ~size_t{3};
  return node;
}

std::vector<VersionNode> ChildrenOf(const std::string& raw, const VersionNode& parent) {
  std::vector<VersionNode> children;
  size_t at = parent.children;
  while (at + 6 <= parent.end && at + 6 <= raw.size()) {
    VersionNode child = ReadNode(raw, at);
    if (child.end <= at) break;  // a zero length would loop for ever
    children.push_back(child);
    // A sibling starts on the next 4-byte boundary after the previous node's end.
    at = (child.end + 3) & ~size_t{3};
  }
  return children;
}

TEST(Resources, VersionBlockHoldsOneStringTableWithOnlyTheseKeysInOrder) {
  const std::string raw = ResourceBytes(16, 1);
  ASSERT_GE(raw.size(), 6u);
  const VersionNode root = ReadNode(raw, 0);
  EXPECT_EQ(root.key, "VS_VERSION_INFO");
  std::vector<std::string> tables;
  std::vector<std::string> keys;
  for (const VersionNode& child : ChildrenOf(raw, root)) {
    if (child.key != "StringFileInfo") continue;
    for (const VersionNode& table : ChildrenOf(raw, child)) {
      tables.push_back(table.key);
      for (const VersionNode& entry : ChildrenOf(raw, table)) keys.push_back(entry.key);
    }
  }
  EXPECT_EQ(tables, std::vector<std::string>{"040904B0"});
  std::vector<std::string> expected;
  for (const StringCase& c : kVersionStrings) expected.push_back(c.key);
  EXPECT_EQ(keys, expected);
}

}  // namespace
