#pragma once
// The files of one run on Linux: the settings file it uses and the record it leaves. A run may
// name its settings file, so one user can keep several jobs, each with its own record.
#include <string>

// The settings file of this run: `named` (from -s/--settings; relative to the current folder),
// else $PLIVEX_SETTINGS, else the default one (SettingsPathForExe; with create 0 nothing is made
// on the way, for the help text). Empty when there is none (no home folder).
std::string ChosenSettingsPath(const std::string& named, int create);

// The record of a run with the settings file: the default record (RunLogPath) for the default
// settings file, else one beside it named after the settings file's full path, so two jobs never
// share a record. Empty when there is no state folder.
std::string RunLogPathFor(const std::string& settingsPath);

// The rule behind it, without the environment: "last-run.log" for the default settings file,
// else "last-run@" and the path with "%" as "%25", "-" as "%2D" and "/" as "-" (one name per
// path, and still readable), ".log" after it; a name too long for a file keeps its end and a
// hash of the whole path.
std::string RunLogNameFor(const std::string& settingsPath, const std::string& defaultSettingsPath);
