#include <windows.h>

#include "engine/delete_tree_win32.h"
#include "engine/folder_listing_win32.h"
#include "engine/fs.h"
#include "engine/fs_win32.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

// A folder is held open while the walks work in it, and is listed through that handle. Entries
// are reached by their long path, and each one that is read or deleted is first opened and
// checked to be where the walk listed it: a link swapped in for a folder on the way is seen, and
// nothing is read or deleted through it.
struct FsFolder {
  std::string path;       // as the walks know it (UTF-8), ending in the separator
  size_t rootLength = 0;  // the root's part of `path`, for relative paths
  FsFolder* root = nullptr;
  std::wstring wide;   // the long form of `path`, ending in the separator
  std::wstring final;  // the final path it must have, ending in the separator; empty: unknown
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Which folder the root is, where the platform tells (see ReadIdentity).
  int identified = 0;
  BY_HANDLE_FILE_INFORMATION identity = {};
};

static thread_local DWORD fsError = 0;

static int FsFail(DWORD error) {
  fsError = error;
  return -1;
}

static std::string SystemMessage(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string text = length != 0 && message != nullptr ? Utf8Text(message, length) : "";
  if (message != nullptr) LocalFree(message);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(error) : text;
}

int FsErrorIsDiskFull() {
  return fsError == ERROR_DISK_FULL || fsError == ERROR_HANDLE_DISK_FULL;
}

std::string FsErrorText() {
  if (fsError == kErrorLeadsElsewhere) {
    return "it is not the entry listed there (a link or another folder was put in its place)";
  }
  return SystemMessage(fsError);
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

FsKind KindOfAttributes(DWORD attributes) {
  // A junction or a symbolic link, to a folder or a file, is judged as itself: a walk that went
  // through one would copy or delete inside whatever it points to.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FsKind::kLink;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FsKind::kFolder : FsKind::kFile;
}

static int64_t SizeOf(const WIN32_FIND_DATAW& data) {
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

static FsEntry EntryOf(const wchar_t* name, size_t length, DWORD attributes,
                       const FILETIME& lastWrite, int64_t size) {
  FsEntry entry;
  entry.name = Utf8Text(name, length);
  entry.kind = KindOfAttributes(attributes);
  entry.time = TimeOf(lastWrite);
  entry.size = size;
  entry.statusRead = 1;
  return entry;
}

static int IsAbsence(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

static const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The volume serial and file index of the folder at the path, the path's links followed. 0 when
// the platform can't tell (no such folder, or a file system without file indexes).
static int ReadIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& identity) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  const BOOL read = GetFileInformationByHandle(handle, &identity);
  CloseHandle(handle);
  if (!read || !(identity.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return identity.nFileIndexHigh != 0 || identity.nFileIndexLow != 0;
}

static std::wstring WithSeparator(std::wstring path) {
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path;
}

FsFolder* FsOpenRoot(const std::string& path) {
  FsFolder* folder = new FsFolder;
  folder->path = path;
  EnsureTrailingSeparator(folder->path);
  folder->rootLength = folder->path.size();
  folder->root = folder;
  folder->wide = LongPath(folder->path);
  if (folder->wide.empty()) {
    FsFail(GetLastError());
    delete folder;
    return nullptr;
  }
  // The root itself may be reached through links; below it, nothing is.
  folder->handle =
      CreateFileW(folder->wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder->handle == INVALID_HANDLE_VALUE) {
    FsFail(GetLastError());
    delete folder;
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(folder->handle, &info) ||
      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    FsFail(ERROR_DIRECTORY);
    FsClose(folder);
    return nullptr;
  }
  folder->identity = info;
  folder->identified = info.nFileIndexHigh != 0 || info.nFileIndexLow != 0;
  folder->final = WithSeparator(FinalPathOf(folder->handle));
  return folder;
}

int FsRootInPlace(FsFolder* folder) {
  const FsFolder* root = folder->root;
  if (!root->identified) {
    // Nothing better to go by than the path: it must still name a folder.
    const DWORD attributes = GetFileAttributesW(root->wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  }
  BY_HANDLE_FILE_INFORMATION now = {};
  if (!ReadIdentity(root->wide, now)) return 0;
  return now.dwVolumeSerialNumber == root->identity.dwVolumeSerialNumber &&
         now.nFileIndexHigh == root->identity.nFileIndexHigh &&
         now.nFileIndexLow == root->identity.nFileIndexLow;
}

// The copies go through the system's cache, which writes them out in its own time, and a
// removable disk is flushed by the platform's own safe removal.
int FsSync(FsFolder*) {
  return 0;
}

// 1 when the open entry is the one of that name in the folder: on the root's volume, the file
// that the folder's own handle lists under the name (where both tell a file id) and, where the
// platform tells final paths, at the final path the walk expects. The id is what holds where a
// final path is read after the opening, apart from it (wine's).
static int IsWhereListed(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info, FsFolder* folder,
                         const std::wstring& name) {
  const FsFolder* root = folder->root;
  if (root->identified && info.dwVolumeSerialNumber != root->identity.dwVolumeSerialNumber) {
    return 0;
  }
  const ULONGLONG opened = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  ULONGLONG listed = 0;
  if (opened != 0 && folder->handle != INVALID_HANDLE_VALUE) {
    if (!ListedFileId(folder->handle, name, listed)) return 0;
    if (listed != 0 && listed != opened) return 0;
  }
  return folder->final.empty() || LeadsTo(handle, folder->final + name);
}

FsAnswer FsOpenChild(FsFolder* parent, const std::string& name, FsFolder** child) {
  *child = nullptr;
  const std::wstring wideName = WideText(name);
  const std::wstring path = parent->wide + wideName;
  if (path.size() >= kLongestPath) {
    FsFail(ERROR_FILENAME_EXCED_RANGE);
    return FsAnswer::kFailed;
  }
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsAbsence(error)) return FsAnswer::kAbsent;
    FsFail(error);
    return FsAnswer::kFailed;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(handle, &info)) {
    FsFail(GetLastError());
    CloseHandle(handle);
    return FsAnswer::kFailed;
  }
  // Nothing is ever reached through a link.
  if (KindOfAttributes(info.dwFileAttributes) != FsKind::kFolder) {
    CloseHandle(handle);
    return FsAnswer::kAbsent;
  }
  if (!IsWhereListed(handle, info, parent, wideName)) {
    FsFail(kErrorLeadsElsewhere);
    CloseHandle(handle);
    return FsAnswer::kFailed;
  }
  FsFolder* folder = new FsFolder;
  folder->path = JoinPath(parent->path, name);
  EnsureTrailingSeparator(folder->path);
  folder->rootLength = parent->rootLength;
  folder->root = parent->root;
  folder->wide = path + L"\\";
  folder->final = parent->final.empty() ? std::wstring() : parent->final + wideName + L"\\";
  folder->handle = handle;
  *child = folder;
  return FsAnswer::kFound;
}

void FsClose(FsFolder* folder) {
  if (folder == nullptr) return;
  if (folder->handle != INVALID_HANDLE_VALUE) CloseHandle(folder->handle);
  delete folder;
}

// The listing pattern made from the trimmed folder text names another folder: listed by path.
static int ListTrimmed(FsFolder* folder, std::vector<FsEntry>& entries) {
  const std::wstring pattern = LongPath(TrimBlanks(folder->path)) + L"*";
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Nothing matched in a folder that is there: an empty volume root, which lists not even
    // "." and "..".
    const DWORD attributes = GetFileAttributesW(LongPath(TrimBlanks(folder->path)).c_str());
    if (error == ERROR_FILE_NOT_FOUND && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return 0;
    }
    return FsFail(error);
  }
  do {
    entries.push_back(EntryOf(data.cFileName, wcslen(data.cFileName), data.dwFileAttributes,
                              data.ftLastWriteTime, SizeOf(data)));
  } while (FindNextFileW(search, &data));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : FsFail(error);
}

int FsList(FsFolder* folder, int trimmed, int, std::vector<FsEntry>& entries) {
  entries.clear();
  if (trimmed && FsTrimChangesListing(folder)) return ListTrimmed(folder, entries);
  std::vector<ListedEntry> listed;
  const int result = ListOpenFolder(folder->handle, listed);
  const DWORD error = GetLastError();
  entries.reserve(listed.size());
  for (const ListedEntry& entry : listed) {
    entries.push_back(EntryOf(entry.name.data(), entry.name.size(), entry.attributes,
                              entry.lastWrite, entry.size));
  }
  return result == 0 ? 0 : FsFail(error);
}

int FsTrimChangesListing(FsFolder* folder) {
  return TrimBlanks(folder->path) != folder->path;
}

FsAnswer FsLookup(FsFolder* folder, const std::string& name, FsEntry& entry) {
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW((folder->wide + WideText(name)).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsAbsence(error)) return FsAnswer::kAbsent;
    FsFail(error);
    return FsAnswer::kFailed;
  }
  FindClose(search);
  entry = EntryOf(data.cFileName, wcslen(data.cFileName), data.dwFileAttributes,
                  data.ftLastWriteTime, SizeOf(data));
  return FsAnswer::kFound;
}

int FsCreateFolder(FsFolder* parent, const std::string& name) {
  const std::wstring path = parent->wide + WideText(name);
  if (path.size() >= kLongestPath) return FsFail(ERROR_FILENAME_EXCED_RANGE);
  return CreateDirectoryW(path.c_str(), nullptr) ? 0 : FsFail(GetLastError());
}

static DWORD CALLBACK CopyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER,
                                   DWORD, DWORD, HANDLE, HANDLE, LPVOID stop) {
  // Cancelling makes the system delete the partial copy.
  return StopRequested(*static_cast<const JobStop*>(stop)) ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

static void RemoveTemp(const std::wstring& temp) {
  SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temp.c_str());
}

// The attributes of the entry at the path itself, a link not followed, when it is the entry of
// that name in the folder; INVALID_FILE_ATTRIBUTES with the error set otherwise.
static DWORD ListedAttributes(FsFolder* folder, const std::wstring& name) {
  const HANDLE entry = CreateFileW(
      (folder->wide + name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) {
    FsFail(GetLastError());
    return INVALID_FILE_ATTRIBUTES;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (!GetFileInformationByHandle(entry, &info)) {
    FsFail(GetLastError());
  } else if (!IsWhereListed(entry, info, folder, name)) {
    FsFail(kErrorLeadsElsewhere);
  } else {
    attributes = info.dwFileAttributes;
  }
  CloseHandle(entry);
  return attributes;
}

// A link is copied as a link where the platform can (a file's symbolic link), by the platform's
// own copy, which reads nothing through it; a link to a folder has no copy of its own here. What
// the copy made must be a link too: a file swapped in for the link meanwhile is not kept.
static int CopyLinkToTemp(FsFolder* source, const std::wstring& name, FsFolder* target,
                          std::wstring& temp, const JobStop& stop) {
  const DWORD attributes = ListedAttributes(source, name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FsFail(ERROR_NOT_SUPPORTED);
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return FsFail(kErrorLeadsElsewhere);
  const std::wstring from = source->wide + name;
  BOOL cancel = FALSE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring tempName = WideText(MakeTempName());
    temp = target->wide + tempName;
    if (CopyFileExW(from.c_str(), temp.c_str(), CopyProgress, nullptr, &cancel,
                    COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK)) {
      const DWORD copied = ListedAttributes(target, tempName);
      if (copied != INVALID_FILE_ATTRIBUTES && (copied & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
      RemoveTemp(temp);
      return FsFail(kErrorLeadsElsewhere);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || StopRequested(stop)) {
      RemoveTemp(temp);
      return FsFail(error);
    }
  }
  return FsFail(ERROR_FILE_EXISTS);
}

// A fresh temporary in the target folder, open for writing and checked to be in that folder.
static HANDLE CreateTemp(FsFolder* target, std::wstring& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = WideText(MakeTempName());
    temp = target->wide + name;
    const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      FsFail(GetLastError());
      return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (GetFileInformationByHandle(file, &info) && IsWhereListed(file, info, target, name)) {
      return file;
    }
    // Made through a link swapped in for the target folder: it goes again at once.
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    FsFail(kErrorLeadsElsewhere);
    return INVALID_HANDLE_VALUE;
  }
  FsFail(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// Copies the open file's data and then its last-write time and attributes into the temporary.
static DWORD CopyData(HANDLE from, const BY_HANDLE_FILE_INFORMATION& info, HANDLE to,
                      const JobStop& stop) {
  static thread_local std::vector<char> buffer(1 << 20);
  for (;;) {
    if (StopRequested(stop)) return ERROR_CANCELLED;
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
      return GetLastError();
    }
    if (read == 0) break;
    DWORD written = 0;
    if (!WriteFile(to, buffer.data(), read, &written, nullptr)) return GetLastError();
    if (written != read) return ERROR_WRITE_FAULT;
  }
  FILE_BASIC_INFO basic = {};
  basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
  basic.LastWriteTime.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
  const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                     FILE_ATTRIBUTE_ARCHIVE;
  basic.FileAttributes = info.dwFileAttributes & kept;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic) ? 0 : GetLastError();
}

// The source file is opened, checked to be the entry listed, and read through that handle: a
// link swapped in for it, or for a folder above it, is reported and nothing is read through it.
static int CopyFileToTemp(FsFolder* source, const std::wstring& name, FsFolder* target,
                          std::wstring& temp, const JobStop& stop) {
  const std::wstring from = source->wide + name;
  const HANDLE file =
      CreateFileW(from.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsAbsence(error) && GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() != ERROR_ACCESS_DENIED) {
      return kFsCopyVanished;
    }
    return FsFail(error);
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  DWORD error = GetFileInformationByHandle(file, &info) ? 0 : GetLastError();
  if (error == 0 && (KindOfAttributes(info.dwFileAttributes) != FsKind::kFile ||
                     !IsWhereListed(file, info, source, name))) {
    error = kErrorLeadsElsewhere;
  }
  if (error != 0) {
    CloseHandle(file);
    return FsFail(error);
  }
  const HANDLE copy = CreateTemp(target, temp);
  if (copy == INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return -1;
  }
  error = CopyData(file, info, copy, stop);
  CloseHandle(file);
  CloseHandle(copy);
  if (error != 0) {
    RemoveTemp(temp);
    return FsFail(error);
  }
  return 0;
}

// Gives the complete copy the entry's name. A backup copy that is read-only, hidden or system
// (the copy of such a source) has those attributes cleared first, on itself alone, so it can
// be replaced; they are put back if the replacing fails. 0, or the error.
static DWORD LandCopy(const std::wstring& temp, FsFolder* target, const std::wstring& name) {
  const std::wstring to = target->wide + name;
  const HANDLE old = CreateFileW(
      to.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  BY_HANDLE_FILE_INFORMATION info = {};
  int cleared = 0;
  if (old != INVALID_HANDLE_VALUE) {
    DWORD error = GetFileInformationByHandle(old, &info) ? 0 : GetLastError();
    const DWORD guarded = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (error == 0 && (info.dwFileAttributes & guarded)) {
      error = IsWhereListed(old, info, target, name)
                  ? ClearGuardAttributes(old, info.dwFileAttributes)
                  : kErrorLeadsElsewhere;
      cleared = error == 0;
    }
    CloseHandle(old);
    if (error != 0) return error;
  }
  if (MoveFileExW(temp.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  const DWORD error = GetLastError();
  if (cleared) SetFileAttributesW(to.c_str(), info.dwFileAttributes);
  return error;
}

int FsCopy(FsFolder* source, FsEntry& entry, FsFolder* target, const JobStop& stop) {
  if (entry.kind != FsKind::kFile && entry.kind != FsKind::kLink)
    return FsFail(ERROR_NOT_SUPPORTED);
  const std::wstring name = WideText(entry.name);
  // Room for the temporary's name beside the entry's.
  if (source->wide.size() + name.size() >= kLongestPath ||
      target->wide.size() + name.size() + 64 >= kLongestPath) {
    return FsFail(ERROR_FILENAME_EXCED_RANGE);
  }
  // The copy goes to a temporary name and replaces the old file only once it is complete.
  std::wstring temp;
  const int copied = entry.kind == FsKind::kLink ? CopyLinkToTemp(source, name, target, temp, stop)
                                                 : CopyFileToTemp(source, name, target, temp, stop);
  if (copied != 0) return copied;
  // The copy lands only while both roots are still the folders the job started with.
  const DWORD error = StopRequested(stop) ? ERROR_CANCELLED
                      : !FsRootInPlace(target) || !FsRootInPlace(source)
                          ? ERROR_PATH_NOT_FOUND
                          : LandCopy(temp, target, name);
  if (error != 0) {
    RemoveTemp(temp);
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

void FsHandOver(FsFolder*) {
  // Each folder holds its own path and handle: nothing is shared with the folder above.
}

int FsParallelism(FsFolder*, FsFolder*) {
  return 0;
}

int FsLearnCase(FsFolder*, const std::string&) {
  return 0;
}

int FsRenameCase(FsFolder* folder, const std::string& from, const std::string& to) {
  // MoveFileW takes a change of letter case alone as a rename.
  const std::wstring path = folder->wide + WideText(from);
  return MoveFileW(path.c_str(), (folder->wide + WideText(to)).c_str()) ? 0
                                                                        : FsFail(GetLastError());
}

int FsDelete(FsFolder* folder, const std::string& name) {
  // Never the folder itself or anything above it, whatever a caller hands over.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/") != std::string::npos) {
    return FsFail(ERROR_INVALID_NAME);
  }
  const std::wstring wideName = WideText(name);
  const std::wstring expected = folder->final.empty() ? folder->final : folder->final + wideName;
  DWORD error = 0;
  return DeleteTree(folder->wide + wideName, expected, error) == 0 ? 0 : FsFail(error);
}

int FsStillThere(FsFolder* folder) {
  const DWORD attributes = GetFileAttributesW(folder->wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  // Below the root, a folder that became a link leads somewhere else.
  if (folder != folder->root && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
  return FsRootInPlace(folder);
}
