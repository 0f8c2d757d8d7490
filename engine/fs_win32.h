#pragma once
// The Windows side of the listing record, for the tests that can't make the entries themselves.
#include <windows.h>

#include "engine/fs.h"

// The kind of an entry with these attributes: a reparse point (junction, symbolic link) is a
// link whatever else it is.
FsKind KindOfAttributes(DWORD attributes);
