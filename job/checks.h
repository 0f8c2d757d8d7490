#pragma once
// The checks that keep a job from running on a configuration that cannot work. CheckWritableMedia
// shows its message through the window's view (AppState::view). Main thread only.
#include <string>
#include <vector>

#include "job/run_record.h"

struct AppState;

// The three checks of a job's folders, all of them and in their order, without the window: the
// message and the folder it concerns of each that fails; empty when the job may run.
// settingsPath is named where a folder is not set at all.
std::vector<RunRefusal> CheckJobFolders(const std::string& source, const std::string& target,
                                        const std::string& settingsPath);

// Why a job that pinned no root did not run: a root reached through another user's link.
std::vector<RunRefusal> LinkRefusals(const JobResult& result, const std::string& source,
                                     const std::string& target);

// The overlap check of CheckJobFolders: the 1-based position of the source (less its last
// character) in the target, ignoring case (on Linux only at the target's start, see
// FindOverlapText); else 1 when the real folders are the same or either lies inside the other
// (whole folder names); 0 when the folders do not overlap.
int FoldersOverlapAt(const std::string& source, const std::string& target);

// 1 unless the path lies on a CD-ROM (read-only optical) drive; then 0 after the message.
int CheckWritableMedia(const AppState& state, const std::string& path);

// 1-based position of the pattern in the text, comparing through LowerCaseTable; 0 when the
// pattern is empty or absent.
int FindText(const std::string& text, const std::string& pattern);

// Where the text rule of the overlap check finds the pattern in the target: anywhere on Windows,
// where a drive letter anchors every path; only at the start on Linux, where a source /X/data
// and a target /usb/X/data are sibling mirrors, not one folder inside the other.
int FindOverlapText(const std::string& target, const std::string& pattern);

// Lower-case form of every byte value, filled on first use.
const unsigned char* LowerCaseTable();
