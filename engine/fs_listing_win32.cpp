#include <windows.h>

#include "engine/folder_listing_win32.h"
#include "engine/fs.h"
#include "engine/fs_folder_win32.h"
#include "engine/paths.h"
#include "engine/wide_path_win32.h"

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

// The listing pattern made from the trimmed folder text names another folder: listed by path.
static int ListTrimmed(FsFolder* folder, std::vector<FsEntry>& entries, FsError& failed) {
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
    return FsFail(failed, error);
  }
  do {
    entries.push_back(EntryOf(data.cFileName, wcslen(data.cFileName), data.dwFileAttributes,
                              data.ftLastWriteTime, SizeOf(data)));
  } while (FindNextFileW(search, &data));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : FsFail(failed, error);
}

int FsList(FsFolder* folder, int trimmed, int, std::vector<FsEntry>& entries, FsError& failed) {
  entries.clear();
  if (trimmed && FsTrimChangesListing(folder)) return ListTrimmed(folder, entries, failed);
  std::vector<ListedEntry> listed;
  const int result = ListOpenFolder(folder->handle, listed);
  const DWORD error = GetLastError();
  entries.reserve(listed.size());
  for (const ListedEntry& entry : listed) {
    entries.push_back(EntryOf(entry.name.data(), entry.name.size(), entry.attributes,
                              entry.lastWrite, entry.size));
  }
  return result == 0 ? 0 : FsFail(failed, error);
}

FsAnswer FsLookup(FsFolder* folder, const std::string& name, FsEntry& entry, FsError& failed) {
  WIN32_FIND_DATAW data;
  const HANDLE search = FindFirstFileW((folder->wide + WideText(name)).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (IsAbsence(error)) return FsAnswer::kAbsent;
    FsFail(failed, error);
    return FsAnswer::kFailed;
  }
  FindClose(search);
  entry = EntryOf(data.cFileName, wcslen(data.cFileName), data.dwFileAttributes,
                  data.ftLastWriteTime, SizeOf(data));
  return FsAnswer::kFound;
}
