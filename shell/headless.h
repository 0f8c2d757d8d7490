#pragma once
// The Linux program without a window: "x" runs the job of a settings file with its messages on
// stderr, in one straight line: the settings, the checks, the job, the exit status.
#include <string>

#include "shell/command_line.h"

// Takes the settings file's lock, runs the job and returns the process exit code.
int RunHeadless(const StartCommand& command, const std::string& settingsPath);

// The line that says another run holds the settings file (detail: which one), or that no lock
// could be made safely, for stderr.
std::string LockRefusalText(int outcome, const std::string& detail);
