#include "job/checks.h"

#include <vector>

#include "engine/paths.h"
#include "job/app_state.h"
#include "job/lower_case.h"
#include "job/media.h"
#include "job/messages.h"
#include "job/real_folder.h"
#include "job/view.h"

// What a stderr line names for a folder: its path, or where it is to be set.
static std::string FolderSubject(const std::string& folder, const std::string& settingsPath) {
  if (!folder.empty()) return folder;
  return settingsPath.empty() ? "no folder set" : "no folder set in " + settingsPath;
}

// The check of one folder: empty text when it exists.
static RunRefusal FolderRefusal(int selector, const std::string& folder,
                                const std::string& settingsPath) {
  if (PathExists(folder)) return {};
  return {selector == 0 ? kSourceMissingMessage : kTargetMissingMessage,
          FolderSubject(folder, settingsPath)};
}

// The names of the path's folders, without the empty ones that doubled or trailing separators
// leave.
static std::vector<std::string> FolderNames(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(kSeparator, start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

static int SameFolderName(const std::string& a, const std::string& b) {
  if (!FolderNamesIgnoreCase()) return a == b;
  return a.size() == b.size() && FindText(a, b) == 1;
}

// 1 when `inner` is `outer` or lies below it, comparing whole folder names.
static int InsideOrSame(const std::string& inner, const std::string& outer) {
  const std::vector<std::string> innerNames = FolderNames(inner);
  const std::vector<std::string> outerNames = FolderNames(outer);
  if (outerNames.size() > innerNames.size()) return 0;
  for (size_t i = 0; i < outerNames.size(); ++i) {
    if (!SameFolderName(innerNames[i], outerNames[i])) return 0;
  }
  return 1;
}

int FoldersOverlapAt(const std::string& source, const std::string& target) {
  const std::string pattern = source.empty() ? source : source.substr(0, source.size() - 1);
  int position = FindOverlapText(target, pattern);
  // Beyond the text rule, the real folders: a source inside its target would be deleted by a
  // synchronizing job (it has no counterpart in itself), and one folder spelled two ways (a link,
  // "..") is the same folder. The root folder holds every target.
  if (position == 0 && !source.empty() && !target.empty()) {
    const std::string realSource = RealFolder(source);
    const std::string realTarget = RealFolder(target);
    if (InsideOrSame(realSource, realTarget) || InsideOrSame(realTarget, realSource)) position = 1;
  }
  return position;
}

std::vector<RunRefusal> CheckJobFolders(const std::string& source, const std::string& target,
                                        const std::string& settingsPath) {
  std::vector<RunRefusal> refusals;
  for (const RunRefusal& refusal :
       {FolderRefusal(0, source, settingsPath), FolderRefusal(1, target, settingsPath)}) {
    if (!refusal.text.empty()) refusals.push_back(refusal);
  }
  if (FoldersOverlapAt(source, target) != 0) {
    refusals.push_back({kFoldersOverlapMessage, source + " and " + target});
  }
  return refusals;
}

std::vector<RunRefusal> LinkRefusals(const JobResult& result, const std::string& source,
                                     const std::string& target) {
  std::vector<RunRefusal> refusals;
  if (result.sourceRefused) refusals.push_back({kSourceLinkMessage, source});
  if (result.targetRefused) refusals.push_back({kTargetLinkMessage, target});
  return refusals;
}

int CheckWritableMedia(const AppState& state, const std::string& path) {
  if (!IsOnOpticalDrive(path)) return 1;
  state.view->ShowMessage(kNotWritableMediaMessage);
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
