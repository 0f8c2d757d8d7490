/*
 * Escapes a name for display byte by byte. Line breaks and tabs become \n, \r and \t, and other C0
 * controls and DEL become \xNN, while printable ASCII is copied as is. From 0x80 up, Utf8Length
 * checks for a well-formed UTF-8 sequence, which is copied whole unless it is a C1 control. A byte
 * that starts no valid sequence is escaped alone, and scanning resumes at the very next byte.
 */
#include "job/shown_name.h"

#include <cstdio>

namespace {

void AppendByteEscape(std::string& shown, unsigned char byte) {
  char escape[8];
  // A backslash, an x, two hex digits and the NUL need 5 bytes of the 8.
  std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  shown += escape;
}

// The length of the valid UTF-8 sequence at `at` (shortest form, no surrogates, at most
// U+10FFFF), or 0.
size_t Utf8Length(const std::string& text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  unsigned int low = 0x80;
  unsigned int high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 needs a second byte of at least A0 to rule out overlong forms, and ED allows at most 9F
    // to exclude the surrogates U+D800 to U+DFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 needs at least 90 against overlong forms, and F4 allows at most 8F, keeping code points
    // at or below U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

}  // namespace

std::string ShownName(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendByteEscape(shown, byte);
    } else if (byte < 0x80) {
      shown += static_cast<char>(byte);
    } else {
      const size_t length = Utf8Length(text, at);
      // U+0080 to U+009F: the C1 controls, which some terminals obey as escapes.
      const int c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
      if (length == 0 || c1) {
        const size_t bytes = c1 ? 2 : 1;
        for (size_t i = 0; i < bytes; ++i)
          AppendByteEscape(shown, static_cast<unsigned char>(text[at + i]));
        at += bytes;
        continue;
      }
      shown.append(text, at, length);
      at += length;
      continue;
    }
    ++at;
  }
  return shown;
}
