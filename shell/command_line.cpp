#include "shell/command_line.h"

static int IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string GetCommandArgument(const std::string& commandLine, int n) {
  size_t p = 0;
  size_t start = 0;
  const size_t end = commandLine.size();
  for (int k = 0; k <= n; ++k) {
    while (p < end && IsBlank(commandLine[p])) ++p;
    start = p;
    if (p < end && commandLine[p] == '"') {
      ++p;
      while (p < end && commandLine[p] != '"') ++p;
      if (p < end) ++p;
    } else {
      // Only a space ends an unquoted token; a tab inside it belongs to it.
      while (p < end && commandLine[p] != ' ') ++p;
    }
  }
  std::string token = commandLine.substr(start, p - start);
  if (!token.empty() && token.front() == '"') {
    token.erase(0, 1);
    if (!token.empty() && token.back() == '"') token.pop_back();
  }
  return token;
}

std::string ToLowerAscii(const std::string& text) {
  std::string lower = text;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return lower;
}

int IsAutomaticArgument(const std::string& argument) {
  return ToLowerAscii(argument) == "x";
}

static int IsVerboseWord(const std::string& word) {
  return word == "-v" || word == "--verbose";
}

int ReadStartOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (IsVerboseWord(word)) continue;
    if (word == "-h" || word == "--help") return OPTION_HELP;
    if (word == "-V" || word == "--version") return OPTION_VERSION;
    if (word.size() > 1 && word[0] == '-') return OPTION_UNKNOWN;
  }
  return OPTION_NONE;
}

int HasVerboseOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsVerboseWord(argv[i])) return 1;
  }
  return 0;
}

std::string CommandWord(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (!IsVerboseWord(argv[i])) return argv[i];
  }
  return std::string();
}
