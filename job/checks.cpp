#include "job/checks.h"

#include "engine/paths.h"
#include "job/app_state.h"
#include "job/lower_case.h"
#include "job/media.h"
#include "job/messages.h"
#include "job/view.h"

int CheckFolderConfigured(int selector) {
  const std::string& folder = selector == 0 ? appState.sourceFolder : appState.targetFolder;
  const int exists = PathExists(folder);
  if (!exists) {
    appState.view->ShowMessage(selector == 0 ? kSourceMissingMessage : kTargetMissingMessage);
  }
  return exists;
}

int CheckFoldersOverlap() {
  const std::string& source = appState.sourceFolder;
  const std::string pattern = source.empty() ? source : source.substr(0, source.size() - 1);
  int position = FindText(appState.targetFolder, pattern);
  // The root folder alone leaves nothing to search for, yet it holds every target: copying it
  // into one of its own folders would never end.
  if (source.size() == 1 && source[0] == kSeparator && !appState.targetFolder.empty()) position = 1;
  if (position != 0) {
    appState.view->ShowMessage(kFoldersOverlapMessage);
  }
  return position;
}

int CheckWritableMedia(const std::string& path) {
  if (!IsOnOpticalDrive(path)) return 1;
  appState.view->ShowMessage(kNotWritableMediaMessage);
  return 0;
}

const unsigned char* LowerCaseTable() {
  // Filled once, on first use; a static local's initialisation is thread-safe.
  static const struct Table {
    unsigned char entries[256];
    Table() {
      for (int i = 0; i < 256; ++i) entries[i] = LowerCaseByte(static_cast<unsigned char>(i));
    }
  } table;
  return table.entries;
}

int FindText(const std::string& text, const std::string& pattern) {
  if (pattern.empty()) return 0;
  const unsigned char* lower = LowerCaseTable();
  for (size_t start = 0; start + pattern.size() <= text.size(); ++start) {
    size_t i = 0;
    while (i < pattern.size() && lower[static_cast<unsigned char>(text[start + i])] ==
                                     lower[static_cast<unsigned char>(pattern[i])]) {
      ++i;
    }
    if (i == pattern.size()) return static_cast<int>(start + 1);
  }
  return 0;
}
