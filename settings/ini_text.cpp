#include "settings/ini_text.h"

#include <vector>

#include "engine/paths.h"

static std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

static int SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + ('a' - 'A'));
    if (x != y) return 0;
  }
  return 1;
}

// 1 and the section's name when the line is a section header.
static int SectionHeader(const std::string& line, std::string& name) {
  const std::string trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed[0] != '[') return 0;
  const size_t close = trimmed.find(']');
  name = TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return 1;
}

// 1 and the key and value when the line holds a key; comments and lines without "=" hold none.
static int KeyLine(const std::string& line, std::string& key, std::string& value) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return 0;
  key = TrimBlanks(line.substr(0, equals));
  if (!key.empty() && key[0] == ';') return 0;
  value = TrimBlanks(line.substr(equals + 1));
  return 1;
}

// Index of the first header of the section, or lines.size() when absent.
static size_t FindSection(const std::vector<std::string>& lines, const std::string& section) {
  std::string name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SectionHeader(lines[i], name) && SameName(name, section)) return i;
  }
  return lines.size();
}

int FindIniValue(const std::string& text, const std::string& section, const std::string& key,
                 std::string& value) {
  const std::vector<std::string> lines = SplitLines(text);
  std::string name, lineKey, lineValue;
  for (size_t i = FindSection(lines, section) + 1; i < lines.size(); ++i) {
    if (SectionHeader(lines[i], name)) return 0;
    if (KeyLine(lines[i], lineKey, lineValue) && SameName(lineKey, key)) {
      value = lineValue;
      return 1;
    }
  }
  return 0;
}

std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::vector<std::string> lines = SplitLines(text);
  const std::string newLine = key + "=" + value;
  const size_t header = FindSection(lines, section);
  if (header == lines.size()) {
    lines.push_back("[" + section + "]");
    lines.push_back(newLine);
  } else {
    std::string name, lineKey, lineValue;
    size_t insertAt = header + 1;
    size_t i = header + 1;
    for (; i < lines.size() && !SectionHeader(lines[i], name); ++i) {
      if (KeyLine(lines[i], lineKey, lineValue) && SameName(lineKey, key)) break;
      if (!TrimBlanks(lines[i]).empty()) insertAt = i + 1;
    }
    if (i < lines.size() && !SectionHeader(lines[i], name)) {
      lines[i] = newLine;
    } else {
      // After the section's last non-blank line, so a blank line before the next section stays.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
    }
  }
  std::string result;
  for (const std::string& line : lines) result += line + "\n";
  return result;
}

int IsStorableIniText(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos ? 1 : 0;
}
