#pragma once
// Reading a folder through its open handle: what is listed is the folder that was opened and
// checked, whatever its path leads to by now.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ListedEntry {
  std::wstring name;
  DWORD attributes = 0;
  FILETIME lastWrite = {};
  int64_t size = 0;
};

// Every entry of the folder open as `folder` (opened with FILE_LIST_DIRECTORY), "." and ".."
// where the file system lists them. An empty volume root lists nothing at all, not even those
// two, and is an empty listing here, not a failure. 0, or -1 with the thread's error set.
int ListOpenFolder(HANDLE folder, std::vector<ListedEntry>& entries);

// The file id that the folder open as `folder` lists for the entry of exactly that name (the
// name holds no wildcard on Windows). 1 and the id, or 0 when it lists none or can't tell.
int ListedFileId(HANDLE folder, const std::wstring& name, ULONGLONG& id);
