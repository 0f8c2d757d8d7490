#pragma once
// Moving a file's bytes from one descriptor to another: the kernel's copy where it is offered,
// plain reads and writes where not, and only the data runs of a file with holes.
#include <sys/stat.h>

#include "engine/stop.h"

// Copies all of `from` into `to` (both at offset 0, `st` the source's status), keeping the holes
// of a file that has any: 0, or -1 with errno on an error or a requested stop, kCopyWriteFailed
// with errno where writing the copy failed. The kernel's copy does both at once: its errors are
// -1 whichever side they came from.
const int kCopyWriteFailed = -2;
int CopyData(int from, int to, const struct stat& st, const JobStop& stop);
