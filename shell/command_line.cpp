/*
 * Splits a command-line text into arguments and checks that split for an automatic run with
 * options. ReadCommandLine reads the Linux program's argv on its own. GetCommandArgument,
 * AutomaticRunOption and IsPreviewCommand each split the whole text again through CommandArguments
 * on every call, and nothing is kept between calls.
 */
#include "shell/command_line.h"

static int IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::vector<std::string> CommandArguments(const std::string& commandLine) {
  std::vector<std::string> arguments;
  size_t p = 0;
  const size_t end = commandLine.size();
  while (true) {
    while (p < end && IsBlank(commandLine[p])) ++p;
    // An empty or all-blank text gives no arguments.
    if (p == end) return arguments;
    const size_t start = p;
    if (commandLine[p] == '"') {
      ++p;
      while (p < end && commandLine[p] != '"') ++p;
      // A closing quote ends the token even with no blank after it, so the text "a"b gives the
      // arguments a and b; an unclosed quote runs to the end of the text.
      if (p < end) ++p;
    } else {
      // Only a space ends an unquoted token; a tab inside it belongs to it.
      while (p < end && commandLine[p] != ' ') ++p;
    }
    std::string token = commandLine.substr(start, p - start);
    if (!token.empty() && token.front() == '"') {
      token.erase(0, 1);
      // A lone quote leaves an empty argument, which is still kept.
      if (!token.empty() && token.back() == '"') token.pop_back();
    }
    arguments.push_back(token);
  }
}

std::string GetCommandArgument(const std::string& commandLine, int n) {
  const std::vector<std::string> arguments = CommandArguments(commandLine);
  // The result is empty both for a missing argument and for one given as a pair of quotes.
  return n >= 0 && static_cast<size_t>(n) < arguments.size() ? arguments[n] : std::string();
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

int AutomaticRunOption(const std::string& commandLine, std::initializer_list<const char*> names) {
  const std::vector<std::string> arguments = CommandArguments(commandLine);
  // The option names compare exactly and with case, unlike the "x" before them.
  if (arguments.size() < 3 || !IsAutomaticArgument(arguments[1])) return 0;
  for (size_t i = 2; i < arguments.size(); ++i) {
    for (const char* name : names) {
      if (arguments[i] == name) return 1;
    }
  }
  return 0;
}

int IsPreviewCommand(const std::string& commandLine) {
  return AutomaticRunOption(commandLine, {"-n", "--dry-run"});
}

StartCommand ReadCommandLine(int argc, const char* const* argv) {
  StartCommand command;
  int wordSeen = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "-v" || word == "--verbose") {
      command.verbose = 1;
    } else if (word == "-n" || word == "--dry-run") {
      command.dryRun = 1;
    } else if (word == "--confirm-deletes") {
      command.confirmDeletes = 1;
    } else if (word == "-s" || word == "--settings") {
      // An empty next argument is not taken as the value, so the loop reads it next as a word; the
      // settings file stays as it was.
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
        if (command.option == OPTION_NONE) {
          command.option = OPTION_UNKNOWN;
          command.badWord = word;
        }
        continue;
      }
      command.settingsFile = argv[++i];
    } else if (word.rfind("--settings=", 0) == 0 && word.size() > 11) {
      command.settingsFile = word.substr(11);
    } else if (word.size() > 1 && word[0] == '-') {
      // Later dash words are skipped, but the flags tested above still apply.
      if (command.option != OPTION_NONE) continue;
      if (word == "-h" || word == "--help") {
        command.option = OPTION_HELP;
      } else if (word == "-V" || word == "--version") {
        command.option = OPTION_VERSION;
      } else {
        command.option = OPTION_UNKNOWN;
        command.badWord = word;
      }
    } else if (!wordSeen) {
      wordSeen = 1;
      command.word = word;
    }
  }
  return command;
}
