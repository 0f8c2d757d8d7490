#include <windows.h>

#include "engine/fs.h"
#include "engine/fs_folder_win32.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

FsTraits FsTraitsOf(FsFolder*) {
  // Times compare exactly, as CompareFileTime does. The disk is taken to fold case, as Windows
  // names are one name in any letters: two source names that differ only in case (from a share or
  // a folder that tells them apart) are twins, one of which is kept, and a name whose letters
  // changed is renamed in the backup. The platform's own lookups already match names that way.
  FsTraits traits;
  traits.timeUnit = 1;
  traits.foldsCase = 1;
  traits.keepsLinks = 0;
  return traits;
}

int FsParallelism(FsFolder*, FsFolder*) {
  return 0;
}

int FsLearnCase(FsFolder*, const std::string&) {
  return 1;
}
