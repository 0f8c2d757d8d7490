#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "common/import_slot_win32.h"
#include "engine/failures.h"
#include "engine/walk_fixture.h"
#include "job/failure_text.h"

namespace {

// A disk going bad under one folder: this module's ReadFile or WriteFile (the engine is linked in
// and calls them through its import table) fails with an I/O error for every file there.
std::wstring failingFolder;  // its final path, with a separator
FARPROC passedReadFile = nullptr;
FARPROC passedWriteFile = nullptr;

std::wstring FinalPath(HANDLE file) {
  wchar_t path[4096];
  const DWORD length = GetFinalPathNameByHandleW(file, path, 4096, FILE_NAME_NORMALIZED);
  return length == 0 || length >= 4096 ? std::wstring() : std::wstring(path, length);
}

int OnFailingDisk(HANDLE file) {
  const std::wstring path = FinalPath(file);
  return !path.empty() && _wcsnicmp(path.c_str(), failingFolder.c_str(), failingFolder.size()) == 0;
}

BOOL WINAPI FailingReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                            LPOVERLAPPED overlapped) {
  if (OnFailingDisk(file)) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return reinterpret_cast<ReadFileCall>(reinterpret_cast<void*>(passedReadFile))(file, buffer, size,
                                                                                 read, overlapped);
}

BOOL WINAPI FailingWriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written,
                             LPOVERLAPPED overlapped) {
  if (OnFailingDisk(file)) {
    SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return reinterpret_cast<WriteFileCall>(reinterpret_cast<void*>(passedWriteFile))(
      file, buffer, size, written, overlapped);
}

// Fails the call for the folder's files while it lives; puts the import slots back after.
struct FailingDisk {
  const char* call;
  FARPROC* passed;
  int replaced = 0;

  FailingDisk(const char* name, FARPROC failing, FARPROC* through, const std::string& folder)
      : call(name), passed(through) {
    const HANDLE handle = CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES, 7, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    failingFolder = FinalPath(handle) + L"\\";
    CloseHandle(handle);
    if (failingFolder.size() > 1) {
      replaced = ReplaceImportSlots(GetModuleHandleW(nullptr), call, failing, passed);
    }
  }
  ~FailingDisk() {
    if (replaced) ReplaceImportSlots(GetModuleHandleW(nullptr), call, *passed, nullptr);
  }
};

// An I/O error in the middle of a copy names the disk it came from: the target's path when
// writing the copy failed (a backup disk going bad must not read as a bad source), the source's
// when reading failed. The old copy stays either way, and no temporary is left beside it.
TEST(FailingDiskWin32, AnIoErrorNamesTheDiskThatFailed) {
  const struct {
    const char* what;
    const char* call;
    FARPROC failing;
    FARPROC* passed;
    bool onTarget;  // the failing folder, and the side named
  } cases[] = {
      {"writing the copy", "WriteFile",
       reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FailingWriteFile)), &passedWriteFile,
       true},
      {"reading the source", "ReadFile",
       reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FailingReadFile)), &passedReadFile,
       false},
  };
  for (const auto& c : cases) {
    WalkFixture f;
    WriteFile(f.S("a.txt"), "new");
    WriteFile(f.T("a.txt"), "old", kBaseTime - 1);
    {
      FailingDisk disk(c.call, c.failing, c.passed, c.onTarget ? f.target : f.source);
      ASSERT_GT(disk.replaced, 0) << c.what << ": the module imports no " << c.call;
      f.Run(0);
    }
    ASSERT_EQ(f.result.failures.items.size(), 1u) << c.what << "\n"
                                                  << FailureList(f.result.failures);
    const Failure& failure = f.result.failures.items[0];
    EXPECT_EQ(failure.side, c.onTarget ? FailureSide::kTarget : FailureSide::kSource) << c.what;
    EXPECT_EQ(failure.error.code, ERROR_IO_DEVICE) << c.what;
    const std::string named = "cannot copy " + (c.onTarget ? f.T("a.txt") : f.S("a.txt")) + ": ";
    EXPECT_EQ(FailureLine(failure, f.source, f.target).substr(0, named.size()), named) << c.what;
    EXPECT_EQ(ReadFile(f.T("a.txt")), "old") << c.what;
    EXPECT_EQ(CopyTempVisible(f.target), 0) << c.what;
    EXPECT_EQ(Snapshot(f.target), std::vector<std::string>{"a.txt=old"}) << c.what;
  }
}

}  // namespace
