#pragma once
// What a run without a window tells, as whole lines on stderr, as a scheduler's mail or journal
// shows them.
#include <mutex>
#include <string>

// Every line goes through here, whole, so that a progress line on a terminal can step aside for
// it: the guard, if set, runs under the same lock first.
void WriteStderrLine(const std::string& line);
void SetStderrLineGuard(void (*guard)());
// Held while a line or the progress line is written.
std::mutex& StderrMutex();
// Runs the guard (clears a progress line) before the process ends under it.
void ClearStderrLine();

// A message as one stderr line: "Plivex: ", the text's first line, and the subject in brackets.
// The window's second line is advice for the window ("Please configure application first") that
// a line naming the folder makes needless.
std::string HeadlessMessageText(const std::string& text, const std::string& subject = "");

// Writes that line.
void TellOnStderr(const std::string& text, const std::string& subject = "");
