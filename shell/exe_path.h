#pragma once
// The running executable's own path, split into its folder and its file name.
#include <string>

// The executable's full path as the platform reports it.
std::string GetExePath();

// Bytes up to and including the last separator of a full path; the rest is the file name.
void SplitExePath(const std::string& path, std::string& folder, std::string& fileName);

// The folder of the running executable, ending in the separator.
std::string GetExeFolder();

// The file name of the running executable, with its extension.
std::string GetExeFileName();

// The settings file's full path: "Plivex.ini" in the executable's folder. On Linux only a copy
// run from a folder of the user's own keeps it there; an installed program keeps it in the
// user's configuration folder, which this creates when missing (see ChooseSettingsPath).
std::string SettingsPathForExe();

// The same path, creating nothing (for the help text).
std::string FindSettingsPathForExe();

// The record of the last run: $XDG_STATE_HOME/plivex/last-run.log (~/.local/state/plivex/) on
// Linux, Plivex.log beside Plivex.ini on Windows. Creates nothing; empty when there is no home.
std::string RunLogPath();

// The rule behind the Linux path. An installed program's folder is never written, for root
// neither: the folder lies under a system prefix (/usr/, /opt/, ...), or it is not the running
// user's own (owned by another user, not writable, or writable by everyone). Everything else (a
// build folder, a copy in the home folder, a stick) keeps the file beside the program. folderIsOwn:
// the folder belongs to the running user and they may write it. configFolder ends in the separator;
// empty when the user has none, and then the result is empty: no settings file at all.
std::string ChooseSettingsPath(const std::string& exeFolder, int folderIsOwn,
                               const std::string& configFolder);
