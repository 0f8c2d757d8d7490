/*
 * FoldName lowers ASCII letters and, for each well-formed two-byte UTF-8 sequence, decodes it,
 * folds it through FoldTwoByte and encodes it again; every other byte passes through unchanged.
 * FindFoldedName binary-searches a FoldedNames vector, which SortFoldedNames must have sorted
 * first.
 */
#include "engine/fold_name.h"

#include <algorithm>

namespace {

// The lower-case letter of a code point of U+0080 to U+07FF, or the code point itself.
unsigned FoldTwoByte(unsigned c) {
  // Example: U+00C9 É becomes U+00E9 é; U+00D7 × is left out.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F)) {
    return c + 0x20;
  }
  // Example: U+0401 Ё becomes U+0451 ё.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c == 0x178) return 0xFF;
  // Latin Extended-A pairs its letters upper then lower, with the odd-first run in between.
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return c % 2 == 0 ? c + 1 : c;
  }
  // In these runs the upper-case letter is odd: U+0139 Ĺ becomes U+013A ĺ.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
  return c;
}

}  // namespace

std::string FoldName(const std::string& name) {
  std::string folded;
  folded.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 'A' && c <= 'Z') {
      folded += static_cast<char>(c + ('a' - 'A'));
      continue;
    }
    const unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
    // Only a lead byte 110xxxxx followed by a continuation byte is decoded.
    if ((c & 0xE0) != 0xC0 || (next & 0xC0) != 0x80) {
      folded += static_cast<char>(c);
      continue;
    }
    // Example: bytes C3 89 give 0xC9, which folds to 0xE9 and is written as C3 A9. Every folded
    // point stays within two bytes.
    const unsigned point = FoldTwoByte(((c & 0x1Fu) << 6) | (next & 0x3Fu));
    folded += static_cast<char>(0xC0 | (point >> 6));
    folded += static_cast<char>(0x80 | (point & 0x3F));
    ++i;
  }
  return folded;
}

void SortFoldedNames(FoldedNames& names) {
  std::sort(names.begin(), names.end());
}

std::string FindFoldedName(const FoldedNames& names, const std::string& name) {
  const std::string folded = FoldName(name);
  const auto at =
      std::lower_bound(names.begin(), names.end(), std::make_pair(folded, std::string()));
  return at != names.end() && at->first == folded ? at->second : std::string();
}
