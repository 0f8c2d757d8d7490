/*
 * Copies one Windows file into a temporary. CopyData moves the main stream, through CopySparse's
 * queries of allocated ranges for a sparse source and CopyRun's buffered read-and-write loop
 * otherwise. CopyStreams lists the named streams and copies each through a fresh pair of handles.
 * SetCopyBasics sets the write time and attributes. CopyRun and MoveBoth work through the handles'
 * file pointers, so each run continues where the last positioning left both files, and
 * `targetFailed` marks whether the failing call was on the copy.
 */
#include "engine/copy_data_win32.h"

#include <winioctl.h>

#include <vector>

#include "engine/fs_folder_win32.h"
#include "engine/wide_path_win32.h"

// One read and one write move at most 1 MiB.
static const DWORD kBufferSize = 1 << 20;

// Copies `length` bytes (to the end of the file for -1) from the current positions of both.
static DWORD CopyRun(HANDLE from, HANDLE to, int64_t length, const JobStop& stop,
                     int& targetFailed) {
  // Each thread keeps its own buffer across calls, so copies running on different threads never
  // share it.
  static thread_local std::vector<char> buffer(kBufferSize);
  while (length != 0) {
    if (StopRequested(stop)) return ERROR_CANCELLED;
    // A length of -1, or one above the buffer, asks for a full buffer: 2.5 MiB goes as 1 MiB, 1
    // MiB, then 0.5 MiB.
    const DWORD want =
        length < 0 || length > kBufferSize ? kBufferSize : static_cast<DWORD>(length);
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), want, &read, nullptr)) return GetLastError();
    // Zero bytes read is the end of the file; it ends an unbounded copy and also a run the source
    // shrank under.
    if (read == 0) break;
    DWORD written = 0;
    const DWORD error = WriteFile(to, buffer.data(), read, &written, nullptr) ? 0 : GetLastError();
    // A write that took fewer bytes than were read counts as a failure of the copy, as
    // ERROR_WRITE_FAULT when the system gave no error.
    if (error != 0 || written != read) {
      targetFailed = 1;
      return error != 0 ? error : ERROR_WRITE_FAULT;
    }
    // Only a bounded run counts down; -1 stays -1 until the end of the file.
    if (length > 0) length -= read;
  }
  return 0;
}

// Puts both file pointers at `offset`; only a failure on the copy sets `targetFailed`.
static DWORD MoveBoth(HANDLE from, HANDLE to, LONGLONG offset, int& targetFailed) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  if (!SetFilePointerEx(from, at, nullptr, FILE_BEGIN)) return GetLastError();
  if (SetFilePointerEx(to, at, nullptr, FILE_BEGIN)) return 0;
  targetFailed = 1;
  return GetLastError();
}

// The data runs of a sparse file alone, into a copy made sparse, which is then given the
// file's length: its holes stay holes. 1 when done so (0 in `error`, or the error), 0 when the
// target or the source cannot (the copy is then written out whole).
static int CopySparse(HANDLE from, const BY_HANDLE_FILE_INFORMATION& info, HANDLE to,
                      const JobStop& stop, DWORD& error, int& targetFailed) {
  DWORD returned = 0;
  // A target that cannot be made sparse answers 0 before anything is written, and the caller
  // copies the file whole.
  if (!DeviceIoControl(to, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr)) return 0;
  const LONGLONG size =
      static_cast<LONGLONG>((static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  FILE_ALLOCATED_RANGE_BUFFER asked = {};
  asked.Length.QuadPart = size;
  // Sixty-four ranges per query; a file with more answers ERROR_MORE_DATA and is asked again from
  // the end of the last range received.
  std::vector<FILE_ALLOCATED_RANGE_BUFFER> runs(64);
  int first = 1;
  for (;;) {
    const BOOL whole =
        DeviceIoControl(from, FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, runs.data(),
                        static_cast<DWORD>(runs.size() * sizeof runs[0]), &returned, nullptr);
    const DWORD failure = whole ? 0 : GetLastError();
    if (!whole && failure != ERROR_MORE_DATA) {
      // A failing first query means the source cannot list its ranges and nothing has been copied
      // yet, so the whole copy is still possible.
      if (first) return 0;
      error = failure;
      return 1;
    }
    first = 0;
    const size_t count = returned / sizeof runs[0];
    for (size_t i = 0; i < count; ++i) {
      error = MoveBoth(from, to, runs[i].FileOffset.QuadPart, targetFailed);
      if (error == 0) error = CopyRun(from, to, runs[i].Length.QuadPart, stop, targetFailed);
      if (error != 0) return 1;
    }
    // A query that gave no range ends the loop, so runs[count - 1] below is never read from an
    // empty answer.
    if (whole || count == 0) break;
    const FILE_ALLOCATED_RANGE_BUFFER& last = runs[count - 1];
    // A last range at 1048576 of length 65536 makes the next query start at 1114112 and cover the
    // rest of the file.
    asked.FileOffset.QuadPart = last.FileOffset.QuadPart + last.Length.QuadPart;
    asked.Length.QuadPart = size - asked.FileOffset.QuadPart;
  }
  // A trailing hole is no allocated range, so the writes stop short of it; setting the end of file
  // gives the copy its full length without writing those blocks.
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = size;
  if (!SetFileInformationByHandle(to, FileEndOfFileInfo, &end, sizeof end)) {
    error = GetLastError();
    targetFailed = 1;
  }
  return 1;
}

DWORD CopyData(HANDLE from, const BY_HANDLE_FILE_INFORMATION& info, HANDLE to, const JobStop& stop,
               int& targetFailed) {
  if (info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE) {
    DWORD error = 0;
    if (CopySparse(from, info, to, stop, error, targetFailed)) return error;
    // When the sparse path could not be taken, both pointers go back to offset 0 before the whole
    // file is copied.
    error = MoveBoth(from, to, 0, targetFailed);
    if (error != 0) return error;
  }
  return CopyRun(from, to, -1, stop, targetFailed);
}

// The names of the open file's named streams (":name:$DATA"), its main stream left out.
static DWORD NamedStreams(HANDLE file, std::vector<std::wstring>& names) {
  // The buffer starts at 64 KiB and grows fourfold on ERROR_MORE_DATA (256 KiB, 1 MiB, 4 MiB, 16
  // MiB); more than 16 MiB returns the error.
  std::vector<char> buffer(64 * 1024);
  while (!GetFileInformationByHandleEx(file, FileStreamInfo, buffer.data(),
                                       static_cast<DWORD>(buffer.size()))) {
    const DWORD error = GetLastError();
    // No stream information at all (a disk without streams, a system that cannot tell).
    if (error == ERROR_HANDLE_EOF || error == ERROR_INVALID_PARAMETER ||
        error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
      return 0;
    }
    if (error != ERROR_MORE_DATA || buffer.size() >= (16u << 20)) return error;
    buffer.resize(buffer.size() * 4);
  }
  // Entries are chained by NextEntryOffset, which is 0 on the last one.
  for (size_t at = 0;;) {
    const auto* stream = reinterpret_cast<const FILE_STREAM_INFO*>(buffer.data() + at);
    const std::wstring name(stream->StreamName, stream->StreamNameLength / sizeof(wchar_t));
    // Each name kept has the ":name:$DATA" form, so appending it to a path opens that stream.
    if (name != L"::$DATA") names.push_back(name);
    if (stream->NextEntryOffset == 0) break;
    at += stream->NextEntryOffset;
  }
  return 0;
}

// 1 when the volume of the open file holds named streams.
static int HoldsStreams(HANDLE file) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_NAMED_STREAMS);
}

// The stream opened is checked to belong to the open file: a file swapped in at the path since
// is not read.
static DWORD CopyStream(HANDLE file, const std::wstring& fromPath, const std::wstring& toPath,
                        const std::wstring& name, const JobStop& stop, int& targetFailed) {
  const HANDLE from = CreateFileW((fromPath + name).c_str(), GENERIC_READ, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (from == INVALID_HANDLE_VALUE) return GetLastError();
  BY_HANDLE_FILE_INFORMATION mainInfo = {};
  BY_HANDLE_FILE_INFORMATION streamInfo = {};
  DWORD error =
      GetFileInformationByHandle(file, &mainInfo) && GetFileInformationByHandle(from, &streamInfo)
          ? 0
          : GetLastError();
  // The stream must carry the same file index and volume serial as the file already open.
  if (error == 0 && (mainInfo.nFileIndexHigh != streamInfo.nFileIndexHigh ||
                     mainInfo.nFileIndexLow != streamInfo.nFileIndexLow ||
                     mainInfo.dwVolumeSerialNumber != streamInfo.dwVolumeSerialNumber)) {
    error = kErrorLeadsElsewhere;
  }
  if (error == 0) {
    // CREATE_ALWAYS creates the stream on the temporary, or empties one already there, and no one
    // else may open it meanwhile.
    const HANDLE to = CreateFileW((toPath + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (to == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      targetFailed = 1;
    } else {
      error = CopyRun(from, to, -1, stop, targetFailed);
      CloseHandle(to);
    }
  }
  CloseHandle(from);
  return error;
}

DWORD CopyStreams(HANDLE from, const std::wstring& fromPath, HANDLE to, const std::wstring& toPath,
                  const JobStop& stop, int* lost, int& targetFailed) {
  std::vector<std::wstring> names;
  const DWORD error = NamedStreams(from, names);
  if (error != 0 || names.empty()) return error;
  // The copy goes on without the streams when the target's volume cannot hold any.
  if (!HoldsStreams(to)) {
    *lost = 1;
    return 0;
  }
  for (const std::wstring& name : names) {
    const DWORD failed = CopyStream(from, fromPath, toPath, name, stop, targetFailed);
    // The first stream that fails ends the copying of the rest.
    if (failed != 0) return failed;
  }
  return 0;
}

DWORD SetCopyBasics(const BY_HANDLE_FILE_INFORMATION& info, HANDLE to) {
  // Times left at zero in FILE_BASIC_INFO are not changed, so only the last-write time is set.
  FILE_BASIC_INFO basic = {};
  basic.LastWriteTime.LowPart = info.ftLastWriteTime.dwLowDateTime;
  basic.LastWriteTime.HighPart = static_cast<LONG>(info.ftLastWriteTime.dwHighDateTime);
  basic.FileAttributes = info.dwFileAttributes & kCopiedAttributes;
  // Zero attributes would mean leaving them as they are, so a file with none of the copied ones
  // gets FILE_ATTRIBUTE_NORMAL.
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic) ? 0 : GetLastError();
}
