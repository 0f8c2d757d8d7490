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

// A line as the file holds it: its text and its ending ("\n", "\r\n", or none on a last line).
struct RawLine {
  std::string text;
  std::string end;
};

static std::vector<RawLine> SplitRawLines(const std::string& text) {
  std::vector<RawLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back({text.substr(start), ""});
      break;
    }
    size_t textEnd = end;
    if (textEnd > start && text[textEnd - 1] == '\r') --textEnd;
    lines.push_back({text.substr(start, textEnd - start), text.substr(textEnd, end + 1 - textEnd)});
    start = end + 1;
  }
  return lines;
}

std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value) {
  std::vector<RawLine> raw = SplitRawLines(text);
  std::vector<std::string> lines;
  for (const RawLine& line : raw) lines.push_back(line.text);
  // New lines end as the file's lines do.
  std::string newLineEnd = "\n";
  for (const RawLine& line : raw) {
    if (!line.end.empty()) {
      newLineEnd = line.end;
      break;
    }
  }
  const RawLine newLine = {key + "=" + value, newLineEnd};
  const size_t header = FindSection(lines, section);
  size_t insertAt = raw.size();
  if (header == lines.size()) {
    if (!raw.empty() && raw.back().end.empty()) raw.back().end = newLineEnd;
    raw.push_back({"[" + section + "]", newLineEnd});
    insertAt = raw.size();
  } else {
    std::string name, lineKey, lineValue;
    insertAt = header + 1;
    size_t i = header + 1;
    for (; i < lines.size() && !SectionHeader(lines[i], name); ++i) {
      if (KeyLine(lines[i], lineKey, lineValue) && SameName(lineKey, key)) break;
      if (!TrimBlanks(lines[i]).empty()) insertAt = i + 1;
    }
    if (i < lines.size() && !SectionHeader(lines[i], name)) {
      // Only the text changes: the line keeps its ending.
      raw[i].text = newLine.text;
      insertAt = std::string::npos;
    }
  }
  if (insertAt != std::string::npos) {
    // After the section's last non-blank line, so a blank line before the next section stays; a
    // last line without an ending gets one first.
    if (insertAt > 0 && raw[insertAt - 1].end.empty()) raw[insertAt - 1].end = newLineEnd;
    raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
  }
  std::string result;
  for (const RawLine& line : raw) result += line.text + line.end;
  return result;
}

int IsStorableIniText(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos ? 1 : 0;
}
