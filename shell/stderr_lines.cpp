/*
 * Serializes stderr lines under one mutex, letting a registered guard, such as the progress line's
 * clearer, run first so a whole line never lands inside a partly drawn one.
 */
#include "shell/stderr_lines.h"

#include <cstdio>

static void (*stderrLineGuard)() = nullptr;

std::mutex& StderrMutex() {
  static std::mutex mutex;
  return mutex;
}

void SetStderrLineGuard(void (*guard)()) {
  std::lock_guard<std::mutex> lock(StderrMutex());
  stderrLineGuard = guard;
}

void WriteStderrLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(StderrMutex());
  if (stderrLineGuard != nullptr) stderrLineGuard();
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void ClearStderrLine() {
  std::lock_guard<std::mutex> lock(StderrMutex());
  if (stderrLineGuard != nullptr) stderrLineGuard();
  std::fflush(stderr);
}

std::string HeadlessMessageText(const std::string& text, const std::string& subject) {
  // Only the text before the first CR or LF is kept, so the message stays one line.
  std::string line = "Plivex: " + text.substr(0, text.find_first_of("\r\n"));
  if (!subject.empty()) line += " (" + subject + ")";
  return line + "\n";
}

void TellOnStderr(const std::string& text, const std::string& subject) {
  WriteStderrLine(HeadlessMessageText(text, subject));
}
