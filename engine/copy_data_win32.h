#pragma once
// Moving a file's bytes from one open file to another on Windows: its data (only the data runs of
// a sparse file, which stays sparse where the target's disk can hold it so), its named streams,
// then its last-write time and attributes.
#include <windows.h>

#include <string>

#include "engine/stop.h"

// Each answers 0, or the error; those with `targetFailed` set it to 1 when the call that failed was
// on the copy (`to`), so that the disk named is the one that refused.

// Copies the open file's data into the temporary, both at offset 0.
DWORD CopyData(HANDLE from, const BY_HANDLE_FILE_INFORMATION& info, HANDLE to, const JobStop& stop,
               int& targetFailed);

// Copies the named streams of the open file `from` (at `fromPath`) into the temporary open as
// `to` (at `toPath`). Sets *lost when the file has any and the target's disk cannot hold them;
// the copy then goes on without them.
DWORD CopyStreams(HANDLE from, const std::wstring& fromPath, HANDLE to, const std::wstring& toPath,
                  const JobStop& stop, int* lost, int& targetFailed);

// Gives the temporary the source's last-write time and attributes, last, as writing to it
// changes the time and a read-only attribute would refuse the writes.
DWORD SetCopyBasics(const BY_HANDLE_FILE_INFORMATION& info, HANDLE to);
