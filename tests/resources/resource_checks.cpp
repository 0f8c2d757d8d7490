/*
 * Shared checks for the program's built resources: the help page, a PNG image and the application
 * manifest. ExpectHelpPage requires printable ASCII, every fixed fragment in order with the given
 * command in the one gap, nothing after the last fragment, and exact tag counts. ExpectPng reads
 * the signature, the IHDR header and the chain of chunks, and ExpectManifest looks for required
 * texts and counts elements. CountOf and BigEndian32 serve these checks.
 */
#include "resource_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

// Every text of the page that is fixed, in the order the page must hold them. Where the page
// has wording of its own (the Source item, the last heading) the fragment stops before it.
const char* const kPageFragments[] = {
    "<html><head><title>Plivex by Plivex Project</title><style",
    "body{background-color:#FFFFFF;font-family:Verdana,Geneva,Arial,Helvetica,sans-serif;"
    "font-size:8pt;}",
    "small{font-size:7pt;}",
    "a:link,a:visited{color:#0091FF;}",
    "a:active{color:#000000;}",
    ".fudge{margin-left:16px;margin-top:22px;}",
    "</style></head><body onload=\"window.focus()\"><div class=\"fudge\">"
    "<img src=\"res://plivex.exe/4\" width=\"205\" height=\"32\" border=\"0\">"
    "<br><br><small>version 1.05</small><br><br>",
    "<b>Plivex</b> is an easy to use freeware tool that duplicates a folder structure to a new "
    "location. Plivex is portable, requires no formal installation, and is multi-threaded so it "
    "has little to no impact on system resources. Only files and folders that have been "
    "added/modified are copied, so disk writes are held to a minimum with the result being a "
    "much faster backup compared to traditional methods.<br><br>",
    "<b>Folders:</b><br><br><li><b>Source</b> - This is the folder ",
    "</li><li><b>Target</b> - This is the destination folder.</li><br><br>",
    "<b>Options:</b><br><br>",
    "<li><b>Synchronize Target</b> - Items not found in the source folder will be deleted in the "
    "target folder. A job that would delete more than half of the target's items (and at "
    "least 20) deletes none of them unless you agree: the window asks first, and an automatic run "
    "keeps them and says so.</li>",
    "<li><b>Minimize On Use</b> - Causes the window to be minimized to the taskbar while "
    "processing.</li>",
    "<li><b>Auto Exit</b> - Causes Plivex to exit after processing.</li><br><br>",
    "<b>Command Line:</b><br><br>Once configured, you can backup automatically by invoking <b>",
    nullptr,  // the program's command
    "</b> from a shortcut or script. Adding <b>--dry-run</b> (or <b>-n</b>) only lists what "
    "that run would do and changes nothing; the Windows program writes the list to Plivex.log "
    "beside it.<br><br>",
    "<b>License:</b><br><br>Copyright (C) 2026 Plivex Project. No warranties expressed or "
    "implied. Use this software at your own risk.<br><br><b>",
    "</b><br><br><a href=\"https://plivex.example.org/\" target=\"_blank\">",
    "</a></div></body></html>",
};

// Texts that occur exactly this often: one block, one image, one link, no list element.
struct CountCase {
  const char* text;
  int count;
};
// The counts are exact: "<li>" must appear five times (the two folder items and the three option
// items), and "<ul" and "<ol" never.
const CountCase kPageCounts[] = {
    {"<div", 1}, {"<img", 1}, {"<a ", 1}, {"<li>", 5}, {"<ul", 0}, {"<ol", 0}, {"<html", 1},
};

// Overlapping occurrences count too, since each search restarts one byte after the last match:
// "aaa" holds "aa" twice.
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Reads four bytes starting at at, most significant first, so the caller must keep at + 3 inside
// the string. Casting each char to unsigned char first keeps bytes above 0x7F from sign-extending
// into the result.
uint32_t BigEndian32(const std::string& bytes, size_t at) {
  return uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
         uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
         uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
         uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

}  // namespace

// A file that cannot be opened fails the expectation but still returns, giving an empty string
// that the later checks reject.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ExpectHelpPage(const std::string& page, const std::string& command) {
  ASSERT_FALSE(page.empty());
  // Any byte outside 0x20 to 0x7E stops the check, so line breaks and tabs are refused as well.
  for (size_t i = 0; i < page.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(page[i]);
    ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << int{c} << " at offset " << i;
  }
  // from moves past each fragment found, so a fragment that occurs only before an earlier one
  // counts as missing.
  size_t from = 0;
  for (const char* part : kPageFragments) {
    // The null entry in the fragment list stands for the command passed in.
    const std::string fragment = part ? part : command;
    const size_t at = page.find(fragment, from);
    EXPECT_NE(at, std::string::npos) << "missing, or out of order: [" << fragment << ']';
    // A missing fragment leaves from where it was, so the search for the next fragment still runs.
    if (at != std::string::npos) from = at + fragment.size();
  }
  // from reaches the page's end only when the last fragment is found and ends the page, so any
  // text after the closing tags fails here.
  EXPECT_EQ(from, page.size()) << "the page must end with its closing tags";
  for (const CountCase& c : kPageCounts) {
    EXPECT_EQ(CountOf(page, c.text), c.count) << " for [" << c.text << ']';
  }
}

// colourType is the IHDR colour type byte; the value 2 means RGB, which must carry no tRNS chunk.
void ExpectPng(const std::string& png, unsigned width, unsigned height, int colourType) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  // 33 bytes are the signature plus one whole IHDR chunk: 8 + 4 length + 4 type + 13 data + 4 CRC.
  ASSERT_GE(png.size(), 33u);
  ASSERT_EQ(png.compare(0, 8, kSignature), 0) << "not a PNG";
  ASSERT_EQ(BigEndian32(png, 8), 13u) << "IHDR length";
  ASSERT_EQ(png.compare(12, 4, "IHDR"), 0);
  EXPECT_EQ(BigEndian32(png, 16), width);
  EXPECT_EQ(BigEndian32(png, 20), height);
  EXPECT_EQ(png[24], 8) << "bit depth";
  EXPECT_EQ(png[25], colourType) << "colour type";
  EXPECT_EQ(png[26], 0) << "compression";
  EXPECT_EQ(png[27], 0) << "filter";
  EXPECT_EQ(png[28], 0) << "interlace";
  // Walk the chunks: each must fit, the last must be IEND, and RGB carries no transparency.
  size_t at = 8;
  std::string type;
  // Each chunk takes 12 bytes beyond its data: its length, type and CRC, four bytes each. IHDR at
  // 8 with length 13 puts the next chunk at 8 + 12 + 13 = 33, and the loop stops once fewer than
  // 12 bytes remain.
  while (at + 12 <= png.size()) {
    const uint32_t length = BigEndian32(png, at);
    type = png.substr(at + 4, 4);
    ASSERT_LE(at + 12 + length, png.size()) << "chunk " << type << " runs past the end";
    if (colourType == 2) {
      EXPECT_NE(type, "tRNS");
    }
    at += 12 + length;
  }
  // type holds the last whole chunk's type. at must land exactly on the end, so a tail shorter
  // than 12 bytes also fails.
  EXPECT_EQ(type, "IEND");
  EXPECT_EQ(at, png.size()) << "bytes after IEND";
}

void ExpectManifest(const std::string& manifest) {
  const char* const kRequired[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
      "manifestVersion=\"1.0\"",
      "<assemblyIdentity type=\"win32\" processorArchitecture=\"*\" version=\"6.0.0.0\" "
      "name=\"Plivex\"/>",
      "<description>Plivex</description>",
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\" "
      "publicKeyToken=\"6595b64144ccf1df\" language=\"*\"",
  };
  for (const char* text : kRequired) {
    EXPECT_NE(manifest.find(text), std::string::npos) << "missing [" << text << ']';
  }
  // The find checks above would still pass with a byte order mark or other text before the
  // declaration, so the start is compared on its own.
  EXPECT_EQ(manifest.compare(0, 5, "<?xml"), 0) << "the declaration must come first, no BOM";
  // "<assemblyIdentity" appears twice: once for the program itself and once inside the single
  // dependency.
  const CountCase kCounts[] = {{"<assembly ", 1}, {"<dependency>", 1},   {"<assemblyIdentity", 2},
                               {"<trustInfo", 0}, {"<compatibility", 0}, {"<application", 0}};
  for (const CountCase& c : kCounts) {
    EXPECT_EQ(CountOf(manifest, c.text), c.count) << " for [" << c.text << ']';
  }
}
