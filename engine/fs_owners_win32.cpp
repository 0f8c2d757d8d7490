#include "engine/fs.h"

// The Windows program keeps no owners or permission bits of its own: a copy takes the access
// rules of the folder it lands in, and roots are opened as the system resolves them.

int FsAttributesMatch(FsFolder*, const FsEntry&, const FsEntry&) {
  return 1;
}

int FsMatchAttributes(FsFolder*, const FsEntry&, FsFolder*) {
  return 0;
}

int FsMatchFolder(FsFolder*, FsFolder*, int) {
  return 0;
}
