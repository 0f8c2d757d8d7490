#pragma once
// Whether a run may read its settings file: a job run by root does what the file says (which
// folders it reads, writes and empties), so no other user may have chosen that.
#include <string>

// 1 when this run may read the settings file at `path`: always for a user other than root, and
// for root when neither the file nor any folder or link on the way to it belongs to another user
// or can be written by one (a missing file counts as what leads to it). Otherwise 0: the program
// says so (kSettingsNotTrustedMessage) and does not run.
int SettingsFileTrusted(const std::string& path);
