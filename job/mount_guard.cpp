/*
 * Turns the system's texts about disks into mount points, compares them with the source root, and
 * keeps a small per-job state text of the source's mount points. The platform files feed
 * FstabMountPoints, MountUnitWhere and MountinfoPoints into ListedButNotMounted, which yields
 * folders relative to the root. ReadMountState reads back, for one root, what MountStateText
 * writes. WriteMountState stores that text beside the record through a ".new" file.
 */
#include "job/mount_guard.h"

#include <algorithm>
#include <sstream>

#include "engine/paths.h"
#include "job/mountinfo.h"
#include "job/record_file.h"

namespace {

// fstab writes a space or tab in a path as \040 or \011.
std::string DecodeOctal(const std::string& field) {
  std::string decoded;
  for (size_t i = 0; i < field.size(); ++i) {
    // Only a backslash followed by three octal digits is decoded: "/mnt/my\040disk" becomes
    // "/mnt/my disk". Any other backslash is kept as written.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        decoded += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    decoded += field[i];
  }
  return decoded;
}

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// The path without trailing separators, "/" kept.
std::string WithoutTrailing(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::vector<std::string> FstabMountPoints(const std::string& fstab) {
  std::vector<std::string> points;
  std::istringstream lines(fstab);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string device, point, type;
    // Lines with fewer than three fields, such as blank ones, fail the extraction. A comment is
    // caught by its first field even when indented, because >> skips leading blanks.
    if (!(fields >> device >> point >> type) || device[0] == '#') continue;
    // A relative or "none" mount point names no folder and so cannot lie below the source.
    if (type == "swap" || point == "none" || point[0] != '/') continue;
    points.push_back(WithoutTrailing(DecodeOctal(point)));
  }
  return points;
}

std::string MountUnitWhere(const std::string& unit) {
  std::istringstream lines(unit);
  for (std::string line; std::getline(lines, line);) {
    const std::string text = Trimmed(line);
    if (text.rfind("Where", 0) != 0) continue;
    const size_t equals = text.find('=');
    // Only whitespace may stand between "Where" and "=", so "WhereFrom=/x" is another key. The
    // first absolute value found wins.
    if (equals == std::string::npos || Trimmed(text.substr(5, equals - 5)) != "") continue;
    const std::string where = Trimmed(text.substr(equals + 1));
    if (!where.empty() && where[0] == '/') return WithoutTrailing(where);
  }
  return "";
}

std::vector<std::string> MountinfoPoints(const std::string& mountinfo) {
  std::vector<std::string> points;
  for (const MountEntry& entry : ParseMountinfo(mountinfo)) points.push_back(entry.mountPoint);
  return points;
}

int RelativeBelow(const std::string& root, const std::string& path, std::string& relative) {
  if (path == root) {
    relative.clear();
    return 1;
  }
  // The separator is added to the prefix so that "/home" does not claim "/homework". A root of "/"
  // already ends in it. A path equal to the prefix, such as "/home/", is refused.
  const std::string prefix = root == "/" ? root : root + "/";
  if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) return 0;
  relative = path.substr(prefix.size());
  return 1;
}

std::vector<std::string> ListedButNotMounted(const std::string& root,
                                             const std::vector<std::string>& listed,
                                             const std::vector<std::string>& mounted) {
  std::vector<std::string> result;
  for (const std::string& point : listed) {
    std::string relative;
    if (!RelativeBelow(root, point, relative)) continue;
    // This is an exact text match, since both lists carry paths without trailing separators.
    if (std::find(mounted.begin(), mounted.end(), point) != mounted.end()) continue;
    // fstab and a unit may list the same point, so each relative folder is kept once. Example:
    // with root "/data", listed "/data/disk" and "/srv", and nothing mounted, the result is
    // "disk".
    if (std::find(result.begin(), result.end(), relative) == result.end()) {
      result.push_back(relative);
    }
  }
  return result;
}

// The state: "source ROOT", then "mount RELATIVE" per mount point ("mount " alone for the root).
std::vector<std::string> ReadMountState(const std::string& text, const std::string& root) {
  std::vector<std::string> remembered;
  std::istringstream lines(text);
  std::string line;
  // A state written for another root is ignored as a whole, so a changed source starts with
  // nothing remembered.
  if (!std::getline(lines, line) || line != "source " + root) return remembered;
  while (std::getline(lines, line)) {
    if (line.rfind("mount ", 0) == 0) remembered.push_back(line.substr(6));
  }
  return remembered;
}

std::string MountStateText(const std::string& root, const std::vector<std::string>& relative) {
  std::string text = "source " + root + "\n";
  for (const std::string& path : relative) {
    // A name with a line break can't be told apart in this text; such a mount point is not
    // remembered.
    if (path.find('\n') == std::string::npos) text += "mount " + path + "\n";
  }
  return text;
}

std::string MountStatePath(const std::string& recordPath) {
  if (recordPath.empty()) return "";
  // Beside the record and named after it, so two jobs never share it.
  const size_t dot = recordPath.rfind('.');
  const size_t separator = recordPath.rfind(kSeparator);
  // Only a dot after the last separator starts an extension: "/a.b/record" gives
  // "/a.b/record.mounts".
  const std::string stem =
      dot != std::string::npos && (separator == std::string::npos || dot > separator)
          ? recordPath.substr(0, dot)
          : recordPath;
  return stem + ".mounts";
}

void WriteMountState(const std::string& statePath, const std::string& text) {
  const std::string newPath = statePath + ".new";
  std::FILE* out = CreateRecordFile(newPath);
  if (out == nullptr) return;
  const int written = std::fputs(text.c_str(), out) >= 0;
  // The state is replaced only after the full text is written and closed. On any failure the
  // partial ".new" file is removed and the old state stays.
  if (std::fclose(out) == 0 && written && ReplaceRecordFile(newPath, statePath) == 0) return;
  RemoveRecordFile(newPath);
}
