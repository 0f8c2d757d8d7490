#include <windows.h>

#include "engine/fs.h"
#include "engine/fs_folder_win32.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

FsTraits FsTraitsOf(FsFolder*) {
  // Times compare exactly, as CompareFileTime does, and the platform's own lookups already match
  // names the way the disk folds them.
  FsTraits traits;
  traits.timeUnit = 1;
  traits.foldsCase = 0;
  return traits;
}

int FsParallelism(FsFolder*, FsFolder*) {
  return 0;
}

int FsLearnCase(FsFolder*, const std::string&) {
  return 0;
}
