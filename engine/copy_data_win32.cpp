#include "engine/copy_data_win32.h"

#include <vector>

#include "engine/fs_folder_win32.h"

DWORD CopyData(HANDLE from, const BY_HANDLE_FILE_INFORMATION& info, HANDLE to,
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
  basic.FileAttributes = info.dwFileAttributes & kCopiedAttributes;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic) ? 0 : GetLastError();
}
