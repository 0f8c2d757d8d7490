#pragma once
// Moving a file's bytes from one open file to another on Windows.
#include <windows.h>

#include "engine/stop.h"

// Copies the open file's data and then its last-write time and attributes into the temporary.
DWORD CopyData(HANDLE from, const BY_HANDLE_FILE_INFORMATION& info, HANDLE to, const JobStop& stop);
