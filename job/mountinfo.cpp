/*
 * Parses the text of a Linux mountinfo table, line by line, into MountEntry values and finds the
 * mount that holds a given path. Each line is split on spaces. The fixed fields before a lone "-"
 * give the device and the mount point, and the fields after it give the file system type and the
 * source. Escapes in the mount point and the source are decoded back to their bytes.
 * FindMountForPath parses the whole text again on each call and keeps the longest mount point that
 * holds the path.
 */
#include "job/mountinfo.h"

#include <vector>

// The kernel writes a space, tab, line feed and backslash in a mount point as \ooo.
static std::string DecodeOctalEscapes(const std::string& field) {
  std::string decoded;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three bytes after the backslash. A shorter tail, or one with a non-octal
    // digit, is copied as it stands, backslash included. For example, "a\040b" reads the digits 0,
    // 4 and 0 as 32, which is a space, and i skips past the three digits.
    if (field[i] == '\\' && i + 3 < field.size()) {
      int value = 0;
      int digits = 0;
      for (size_t k = i + 1; k < i + 4; ++k) {
        if (field[k] < '0' || field[k] > '7') break;
        value = value * 8 + (field[k] - '0');
        ++digits;
      }
      // "\777" gives 511, which no char can hold, so it stays as literal text.
      if (digits == 3 && value < 256) {
        decoded += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    decoded += field[i];
  }
  return decoded;
}

static std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t p = 0;
  while (p < line.size()) {
    while (p < line.size() && line[p] == ' ') ++p;
    const size_t start = p;
    while (p < line.size() && line[p] != ' ') ++p;
    // A run of spaces, or spaces at the end of the line, leaves p equal to start, so no empty
    // field is ever added.
    if (p > start) fields.push_back(line.substr(start, p - start));
  }
  return fields;
}

// Fields: id, parent, major:minor, root, mount point, options, optional fields..., "-",
// fs type, source, super options.
static int ParseMountLine(const std::string& line, MountEntry& entry) {
  const std::vector<std::string> fields = SplitFields(line);
  // Fewer than seven fields cannot hold the six fixed fields and the "-".
  if (fields.size() < 7) return 0;
  // The search starts at index 6, the first optional field, so a mount point named "-" is never
  // taken for the separator.
  size_t dash = 6;
  while (dash < fields.size() && fields[dash] != "-") ++dash;
  // The line is rejected when there is no "-" or nothing after it, since the file system type is
  // the field right after the separator.
  if (dash + 1 >= fields.size()) return 0;
  entry.device = fields[2];
  entry.mountPoint = DecodeOctalEscapes(fields[4]);
  entry.fsType = fields[dash + 1];
  // The source may be missing; it is then left empty rather than failing the line.
  entry.source = dash + 2 < fields.size() ? DecodeOctalEscapes(fields[dash + 2]) : std::string();
  return 1;
}

// "/" holds everything; "/mnt/cd" holds "/mnt/cd" and "/mnt/cd/x" but not "/mnt/cdrom".
static int MountPointHolds(const std::string& mountPoint, const std::string& path) {
  if (mountPoint.empty() || path.compare(0, mountPoint.size(), mountPoint) != 0) return 0;
  // A mount point ending in '/', such as "/", already matched up to a separator; an exact match
  // needs no further check.
  if (mountPoint.back() == '/' || path.size() == mountPoint.size()) return 1;
  // "/mnt/cd" against "/mnt/cdrom" finds 'r' here and gives 0; against "/mnt/cd/x" it finds '/'
  // and gives 1.
  return path[mountPoint.size()] == '/' ? 1 : 0;
}

std::vector<MountEntry> ParseMountinfo(const std::string& mountinfo) {
  std::vector<MountEntry> entries;
  size_t start = 0;
  while (start < mountinfo.size()) {
    size_t end = mountinfo.find('\n', start);
    if (end == std::string::npos) end = mountinfo.size();
    MountEntry entry;
    // Lines that do not parse are skipped, including the empty piece after a final newline.
    if (ParseMountLine(mountinfo.substr(start, end - start), entry)) entries.push_back(entry);
    // Past the last line, end + 1 goes beyond size() and ends the loop.
    start = end + 1;
  }
  return entries;
}

int FindMountForPath(const std::string& mountinfo, const std::string& path, MountEntry& found) {
  int any = 0;
  size_t start = 0;
  while (start < mountinfo.size()) {
    size_t end = mountinfo.find('\n', start);
    if (end == std::string::npos) end = mountinfo.size();
    MountEntry entry;
    if (ParseMountLine(mountinfo.substr(start, end - start), entry) &&
        MountPointHolds(entry.mountPoint, path) &&
        (!any || entry.mountPoint.size() >= found.mountPoint.size())) {
      found = entry;
      any = 1;
    }
    start = end + 1;
  }
  return any;
}
