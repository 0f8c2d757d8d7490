#pragma once
// How a job tells what it could not do: one line per item, the window's message at the end of an
// interactive job, and the summary line of a headless run.
#include <string>

#include "engine/failures.h"

// Items listed in the window's message; the rest are counted in its last line.
const size_t kFailuresShown = 10;

// "cannot copy /home/me/a.txt: Permission denied", the path joined to its root.
std::string FailureLine(const Failure& failure, const std::string& sourceRoot,
                        const std::string& targetRoot);

// "passed over C:\data\link: link, not followed", for an entry left alone on purpose.
std::string PassedOverLine(const Failure& item, const std::string& sourceRoot,
                           const std::string& targetRoot);

// The message shown after an interactive job that could not do everything. When it lists fewer
// items than failed, it names the record that holds them all (recordPath; none when empty).
std::string FailureMessage(const FailureReport& report, const std::string& sourceRoot,
                           const std::string& targetRoot, const std::string& recordPath);

// The last line of a headless run that could not do everything.
std::string FailureSummary(const FailureReport& report);
