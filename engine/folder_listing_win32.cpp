#include "engine/folder_listing_win32.h"

#include <winternl.h>

int ListOpenFolder(HANDLE folder, std::vector<ListedEntry>& entries) {
  entries.clear();
  // 64 KiB, 8-byte aligned as the records are.
  std::vector<LONGLONG> buffer(8192);
  const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(LONGLONG));
  FILE_INFO_BY_HANDLE_CLASS query = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!GetFileInformationByHandleEx(folder, query, buffer.data(), size)) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_FILES) return 0;
      // Nothing matched at all: the handle is an open folder, so it is empty.
      if (error == ERROR_FILE_NOT_FOUND && query == FileIdBothDirectoryRestartInfo) return 0;
      SetLastError(error);
      return -1;
    }
    query = FileIdBothDirectoryInfo;
    const char* record = reinterpret_cast<const char*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
      ListedEntry entry;
      entry.name.assign(info->FileName, info->FileNameLength / sizeof(WCHAR));
      entry.attributes = info->FileAttributes;
      entry.lastWrite.dwLowDateTime = info->LastWriteTime.LowPart;
      entry.lastWrite.dwHighDateTime = static_cast<DWORD>(info->LastWriteTime.HighPart);
      entry.size = info->EndOfFile.QuadPart;
      entries.push_back(std::move(entry));
      if (info->NextEntryOffset == 0) break;
      record += info->NextEntryOffset;
    }
  }
}

// NtQueryDirectoryFile and its record, which the import headers leave out.
using QueryDirectory = NTSTATUS(NTAPI*)(HANDLE, HANDLE, PVOID, PVOID, PIO_STATUS_BLOCK, PVOID,
                                        ULONG, FILE_INFORMATION_CLASS, BOOLEAN, PUNICODE_STRING,
                                        BOOLEAN);
static const int kFileIdBothDirectoryInformation = 37;

int ListedFileId(HANDLE folder, const std::wstring& name, ULONGLONG& id) {
  static const auto NtQueryDirectoryFile = reinterpret_cast<QueryDirectory>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryDirectoryFile")));
  if (NtQueryDirectoryFile == nullptr) return 0;
  // A search keeps the name pattern of its first query, so the lookup goes through a handle of
  // its own, opened on the same folder without its path.
  const HANDLE search = ReOpenFile(folder, FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   FILE_FLAG_BACKUP_SEMANTICS);
  if (search == INVALID_HANDLE_VALUE) return 0;
  std::vector<LONGLONG> buffer(1024);
  UNICODE_STRING mask;
  mask.Buffer = const_cast<wchar_t*>(name.c_str());
  mask.Length = mask.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  IO_STATUS_BLOCK status = {};
  const NTSTATUS result = NtQueryDirectoryFile(
      search, nullptr, nullptr, nullptr, &status, buffer.data(),
      static_cast<ULONG>(buffer.size() * sizeof(LONGLONG)),
      static_cast<FILE_INFORMATION_CLASS>(kFileIdBothDirectoryInformation), TRUE, &mask, TRUE);
  CloseHandle(search);
  if (result != 0) return 0;
  const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data());
  id = static_cast<ULONGLONG>(info->FileId.QuadPart);
  return 1;
}
