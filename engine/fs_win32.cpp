#include <windows.h>

#include "engine/fs.h"
#include "engine/paths.h"
#include "engine/stop.h"

// On Windows a folder is its path text, ending in the separator: every call goes by path, as the
// platform's own queries do, and its path limit bounds the walks.
struct FsFolder {
  std::string path;
};

static int64_t TimeOf(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<int64_t>(value.QuadPart);
}

static void FillEntry(const WIN32_FIND_DATAA& data, FsEntry& entry) {
  entry.name = data.cFileName;
  entry.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kFsFolder : kFsFile;
  entry.time = TimeOf(data.ftLastWriteTime);
}

static int IsAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

FsFolder* FsOpenRoot(const std::string& path) {
  FsFolder* folder = new FsFolder;
  folder->path = path;
  EnsureTrailingSeparator(folder->path);
  return folder;
}

int FsOpenChild(FsFolder* parent, const std::string& name, FsFolder** child) {
  *child = nullptr;
  const std::string path = JoinPath(parent->path, name);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return IsAbsence(GetLastError()) ? kFsAbsent : kFsFailed;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return kFsAbsent;
  FsFolder* folder = new FsFolder;
  folder->path = path;
  EnsureTrailingSeparator(folder->path);
  *child = folder;
  return kFsFound;
}

void FsClose(FsFolder* folder) {
  delete folder;
}

int FsList(FsFolder* folder, int trimmed, int, std::vector<FsEntry>& entries) {
  entries.clear();
  const std::string pattern = (trimmed ? TrimBlanks(folder->path) : folder->path) + "*";
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return -1;
  do {
    entries.emplace_back();
    FillEntry(data, entries.back());
  } while (FindNextFileA(search, &data));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : -1;
}

int FsTrimChangesListing(FsFolder* folder) {
  return TrimBlanks(folder->path) != folder->path;
}

int FsLookup(FsFolder* folder, const std::string& name, FsEntry& entry) {
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA(JoinPath(folder->path, name).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return IsAbsence(GetLastError()) ? kFsAbsent : kFsFailed;
  FindClose(search);
  FillEntry(data, entry);
  return kFsFound;
}

int FsCreateFolder(FsFolder* parent, const std::string& name) {
  return CreateFolder(JoinPath(parent->path, name));
}

static DWORD CALLBACK CopyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER,
                                   DWORD, DWORD, HANDLE, HANDLE, LPVOID) {
  // Cancelling makes the system delete the partial copy.
  return StopRequested() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

// The cases where copying over the file in place would be refused: a read-only file, or one
// that is hidden or system while the source is not.
static int TargetRefusesCopy(const std::string& sourcePath, const std::string& targetPath) {
  const DWORD target = GetFileAttributesA(targetPath.c_str());
  if (target == INVALID_FILE_ATTRIBUTES || (target & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  if (target & FILE_ATTRIBUTE_READONLY) return 1;
  const DWORD source = GetFileAttributesA(sourcePath.c_str());
  if (source == INVALID_FILE_ATTRIBUTES) return 1;
  const DWORD guarded = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (target & guarded & ~source) != 0;
}

int FsCopy(FsFolder* source, const FsEntry& entry, FsFolder* target) {
  if (entry.kind != kFsFile) return -1;
  const std::string from = JoinPath(source->path, entry.name);
  const std::string to = JoinPath(target->path, entry.name);
  if (TargetRefusesCopy(from, to)) return -1;
  // The copy goes to a temporary name and replaces the old file only once it is complete.
  std::string temp;
  BOOL cancel = FALSE;
  int copied = 0;
  for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
    temp = JoinPath(target->path, MakeTempName());
    if (CopyFileExA(from.c_str(), temp.c_str(), CopyProgress, nullptr, &cancel,
                    COPY_FILE_FAIL_IF_EXISTS)) {
      copied = 1;
    } else if (GetLastError() != ERROR_FILE_EXISTS || StopRequested()) {
      DeleteFileA(temp.c_str());
      return -1;
    }
  }
  if (!copied) return -1;
  if (StopRequested() || !MoveFileExA(temp.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temp.c_str());
    return -1;
  }
  return 0;
}

void FsDelete(FsFolder* folder, const std::string& name) {
  // Never the folder itself or anything above it, whatever a caller hands over.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/") != std::string::npos) {
    return;
  }
  ShellDelete(JoinPath(folder->path, name));
}

int FsStillThere(FsFolder* folder) {
  const DWORD attributes = GetFileAttributesA(folder->path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

void FsRemoveLeftovers(FsFolder* folder) {
  std::vector<FsEntry> entries;
  FsList(folder, 0, 0, entries);
  for (const FsEntry& entry : entries) {
    if (entry.kind != kFsFile || !IsTempName(entry.name)) continue;
    const std::string path = JoinPath(folder->path, entry.name);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
}
