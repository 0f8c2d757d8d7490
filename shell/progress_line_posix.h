#pragma once
// A live line on the terminal while a headless job runs: entries checked, files copied, bytes,
// the current folder, cut to the terminal's width, redrawn a few times a second and cleared at the
// end. Nothing of it when stderr is not a terminal (cron mail, the journal, a pipe). The job
// hands over its counts after each folder (UpdateProgressLine); the line is drawn on a thread of
// its own, so the job never waits on the terminal.
#include <cstdint>
#include <string>

#include "engine/job.h"

// Starts the line when stderr is a terminal.
void StartProgressLine();
// Clears the line and ends its thread; nothing when it was not started.
void StopProgressLine();

// The job's counts so far and the folder it last finished; on the job's thread.
void UpdateProgressLine(const JobCounts& counts, const std::string& folder);

// The text of the line, cut to `columns` characters.
std::string ProgressText(uint64_t checked, uint64_t copied, uint64_t bytes,
                         const std::string& folder, int columns);
