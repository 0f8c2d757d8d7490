#pragma once
// The files of the record of the last run, by their UTF-8 paths on both platforms.
#include <cstdio>
#include <ctime>
#include <string>

// The local time of the moment, as the user's clock shows it.
std::tm LocalTime(std::time_t moment);

// Creates the file afresh for writing, readable by the user alone, with any missing folders on
// its way; null when it cannot be made.
std::FILE* CreateRecordFile(const std::string& path);

// Gives the complete file `from` the name `to` in one step, replacing what was there: a reader
// finds the previous record or the new one, never half of one. 0, or -1.
int ReplaceRecordFile(const std::string& from, const std::string& to);

void RemoveRecordFile(const std::string& path);

// A name part no other process writing the same record uses at the same time (the process id).
std::string ProcessNamePart();
