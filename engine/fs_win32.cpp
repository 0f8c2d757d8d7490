#include <windows.h>

#include "engine/fs.h"
#include "engine/fs_win32.h"
#include "engine/paths.h"
#include "engine/stop.h"

// On Windows a folder is its path text, ending in the separator: every call goes by path, as the
// platform's own queries do, and its path limit bounds the walks.
struct FsFolder {
  std::string path;
  size_t rootLength = 0;  // the root's part of `path`, for relative paths
  FsFolder* root = nullptr;
  // Which folder the root is, where the platform tells (see ReadIdentity).
  int identified = 0;
  BY_HANDLE_FILE_INFORMATION identity = {};
};

static thread_local DWORD fsError = 0;

static int FsFail(DWORD error) {
  fsError = error;
  return -1;
}

std::string FsErrorText() {
  // The shell's delete answers with codes of its own from 0x71 up, which mean nothing to the
  // system's message table.
  if (fsError >= 0x71 && fsError <= 0xB7) {
    char text[64];
    wsprintfA(text, "the shell's delete failed (code 0x%lX)", fsError);
    return text;
  }
  char* message = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, fsError, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text = length != 0 && message != nullptr ? std::string(message, length) : "";
  if (message != nullptr) LocalFree(message);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  if (text.empty()) {
    char code[32];
    wsprintfA(code, "error %lu", fsError);
    text = code;
  }
  return text;
}

std::string FsRelativePath(FsFolder* folder, const std::string& name) {
  std::string path = folder->path.substr(folder->rootLength) + name;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// The 100 ns ticks since 1601, unsigned, as seconds and nanoseconds: ordered as CompareFileTime
// orders them, over the whole range.
static FsTime TimeOf(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  FsTime result;
  result.seconds = static_cast<int64_t>(value.QuadPart / 10000000u);
  result.nanos = static_cast<int32_t>(value.QuadPart % 10000000u) * 100;
  return result;
}

int KindOfAttributes(DWORD attributes) {
  // A junction or a symbolic link, to a folder or a file, is judged as itself: a walk that went
  // through one would copy or delete inside whatever it points to.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kFsLink;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kFsFolder : kFsFile;
}

static void FillEntry(const WIN32_FIND_DATAA& data, FsEntry& entry) {
  entry.name = data.cFileName;
  entry.kind = KindOfAttributes(data.dwFileAttributes);
  entry.time = TimeOf(data.ftLastWriteTime);
}

static int IsAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The volume serial and file index of the folder at the path, the path's links followed. 0 when
// the platform can't tell (no such folder, or a file system without file indexes).
static int ReadIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& identity) {
  const HANDLE handle = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  const BOOL read = GetFileInformationByHandle(handle, &identity);
  CloseHandle(handle);
  if (!read || !(identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return identity.nFileIndexHigh != 0 || identity.nFileIndexLow != 0;
}

FsFolder* FsOpenRoot(const std::string& path) {
  FsFolder* folder = new FsFolder;
  folder->path = path;
  EnsureTrailingSeparator(folder->path);
  folder->rootLength = folder->path.size();
  folder->root = folder;
  folder->identified = ReadIdentity(folder->path, folder->identity);
  return folder;
}

int FsRootInPlace(FsFolder* folder) {
  const FsFolder* root = folder->root;
  if (!root->identified) {
    // Nothing better to go by than the path: it must still name a folder.
    const DWORD attributes = GetFileAttributesA(root->path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  }
  BY_HANDLE_FILE_INFORMATION now = {};
  if (!ReadIdentity(root->path, now)) return 0;
  return now.dwVolumeSerialNumber == root->identity.dwVolumeSerialNumber &&
         now.nFileIndexHigh == root->identity.nFileIndexHigh &&
         now.nFileIndexLow == root->identity.nFileIndexLow;
}

// The copies are the platform's own (CopyFileExA): the system writes them out in its own time,
// and a removable disk is flushed by the platform's own safe removal.
int FsSync(FsFolder*) {
  return 0;
}

int FsOpenChild(FsFolder* parent, const std::string& name, FsFolder** child) {
  *child = nullptr;
  const std::string path = JoinPath(parent->path, name);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (IsAbsence(error)) return kFsAbsent;
    FsFail(error);
    return kFsFailed;
  }
  // Nothing is ever reached through a link.
  if (KindOfAttributes(attributes) != kFsFolder) return kFsAbsent;
  FsFolder* folder = new FsFolder;
  folder->path = path;
  EnsureTrailingSeparator(folder->path);
  folder->rootLength = parent->rootLength;
  folder->root = parent->root;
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
  if (search == INVALID_HANDLE_VALUE) return FsFail(GetLastError());
  do {
    entries.emplace_back();
    FillEntry(data, entries.back());
  } while (FindNextFileA(search, &data));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : FsFail(error);
}

int FsTrimChangesListing(FsFolder* folder) {
  return TrimBlanks(folder->path) != folder->path;
}

int FsLookup(FsFolder* folder, const std::string& name, FsEntry& entry) {
  WIN32_FIND_DATAA data;
  const HANDLE search = FindFirstFileA(JoinPath(folder->path, name).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsAbsence(error)) return kFsAbsent;
    FsFail(error);
    return kFsFailed;
  }
  FindClose(search);
  FillEntry(data, entry);
  return kFsFound;
}

int FsCreateFolder(FsFolder* parent, const std::string& name) {
  return CreateFolder(JoinPath(parent->path, name)) == 0 ? 0 : FsFail(GetLastError());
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
  if (entry.kind != kFsFile && entry.kind != kFsLink) return FsFail(ERROR_NOT_SUPPORTED);
  const std::string from = JoinPath(source->path, entry.name);
  const std::string to = JoinPath(target->path, entry.name);
  // A link is copied as a link where the platform can (a file's symbolic link); a link to a
  // folder has no copy of its own here, and is reported as not copied.
  DWORD flags = COPY_FILE_FAIL_IF_EXISTS;
  if (entry.kind == kFsLink) {
    const DWORD attributes = GetFileAttributesA(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FsFail(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FsFail(ERROR_NOT_SUPPORTED);
    flags |= COPY_FILE_COPY_SYMLINK;
  }
  if (TargetRefusesCopy(from, to)) return FsFail(ERROR_ACCESS_DENIED);
  // The copy goes to a temporary name and replaces the old file only once it is complete.
  std::string temp;
  BOOL cancel = FALSE;
  int copied = 0;
  for (int attempt = 0; attempt < 100 && !copied; ++attempt) {
    temp = JoinPath(target->path, MakeTempName());
    if (CopyFileExA(from.c_str(), temp.c_str(), CopyProgress, nullptr, &cancel, flags)) {
      copied = 1;
    } else if (GetLastError() != ERROR_FILE_EXISTS || StopRequested()) {
      const DWORD error = GetLastError();
      DeleteFileA(temp.c_str());
      if (error == ERROR_FILE_NOT_FOUND &&
          GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return kFsCopyVanished;
      }
      return FsFail(error);
    }
  }
  if (!copied) return FsFail(ERROR_FILE_EXISTS);
  // The copy lands only while both roots are still the folders the job started with.
  const DWORD error = StopRequested()                                    ? ERROR_CANCELLED
                      : !FsRootInPlace(target) || !FsRootInPlace(source) ? ERROR_PATH_NOT_FOUND
                      : MoveFileExA(temp.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)
                          ? 0
                          : GetLastError();
  if (error != 0) {
    SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temp.c_str());
    return FsFail(error);
  }
  return 0;
}

FsTraits FsTraitsOf(FsFolder*) {
  // Times compare exactly, as CompareFileTime does, and the platform's own lookups already match
  // names the way the disk folds them.
  FsTraits traits;
  traits.timeUnit = 1;
  traits.foldsCase = 0;
  return traits;
}

int FsRenameCase(FsFolder* folder, const std::string& from, const std::string& to) {
  // MoveFileA takes a change of letter case alone as a rename.
  const std::string path = JoinPath(folder->path, from);
  return MoveFileA(path.c_str(), JoinPath(folder->path, to).c_str()) ? 0 : FsFail(GetLastError());
}

int FsDelete(FsFolder* folder, const std::string& name) {
  // Never the folder itself or anything above it, whatever a caller hands over.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/") != std::string::npos) {
    return FsFail(ERROR_INVALID_NAME);
  }
  const std::string path = JoinPath(folder->path, name);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // The link alone: the shell's delete of a folder could go on into what it points to.
    SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    const BOOL deleted = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path.c_str())
                                                                 : DeleteFileA(path.c_str());
    return deleted ? 0 : FsFail(GetLastError());
  }
  return ShellDelete(path) == 0 ? 0 : FsFail(GetLastError());
}

int FsStillThere(FsFolder* folder) {
  const DWORD attributes = GetFileAttributesA(folder->path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // Below the root, a folder that became a link leads somewhere else.
  if (folder != folder->root && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
  return FsRootInPlace(folder);
}

void FsRemoveLeftovers(FsFolder* folder) {
  std::vector<FsEntry> entries;
  FsList(folder, 0, 0, entries);
  for (const FsEntry& entry : entries) {
    if (entry.kind == kFsFolder || !IsTempName(entry.name)) continue;
    const std::string path = JoinPath(folder->path, entry.name);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
}
