/*
 * Windows forms of the record file calls: each converts the UTF-8 path with WideText and calls the
 * wide file API.
 */
#include <windows.h>

#include <cstdio>

#include "engine/wide_path_win32.h"
#include "job/record_file.h"

std::tm LocalTime(std::time_t moment) {
  std::tm local = {};
  localtime_s(&local, &moment);
  return local;
}

// The record lies beside the settings file, whose folder is there already.
std::FILE* CreateRecordFile(const std::string& path) {
  return _wfopen(WideText(path).c_str(), L"w+b");
}

int ReplaceRecordFile(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite the old record, and MOVEFILE_WRITE_THROUGH
  // makes the call return only after the move is flushed to disk.
  return MoveFileExW(WideText(from).c_str(), WideText(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : -1;
}

void RemoveRecordFile(const std::string& path) {
  DeleteFileW(WideText(path).c_str());
}

std::string ProcessNamePart() {
  // The process id keeps the temporary names of different processes apart.
  return std::to_string(GetCurrentProcessId());
}
