#include "program_copy_gate.h"

#include "plivex_driver.h"

const char ProgramCopyGate::kVariable[] = "PLIVEX_TEST_COPY_GATE";

ProgramCopyGate::ProgramCopyGate(const std::string& folder)
    : path_(folder + "copy-gate"), entered_(folder + "copy-gate.entered") {}

ProgramCopyGate::~ProgramCopyGate() {
  Open();
}

void ProgramCopyGate::Close() {
  DeleteFileA(entered_.c_str());
  WriteTextFile(path_, "closed");
}

int ProgramCopyGate::WaitForCopy() const {
  return WaitUntil([&] { return FileExists(entered_) != 0; }, 30000);
}

void ProgramCopyGate::Open() {
  DeleteFileA(path_.c_str());
}

// The program is suspended before its first step: a thread of its own loads the DLL there, whose
// load fails when it found no ReadFile to take.
int ProgramCopyGate::LoadInto(HANDLE process) {
  const std::string dll = BuildFilePath(PLIVEX_COPY_GATE_DLL);
  wchar_t path[MAX_PATH] = L"";
  MultiByteToWideChar(CP_ACP, 0, dll.c_str(), -1, path, MAX_PATH);
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof path, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote) return 0;
  DWORD loaded = 0;
  if (WriteProcessMemory(process, remote, path, sizeof path, nullptr)) {
    // kernel32 lies at the same address in every process of a session.
    const auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "LoadLibraryW")));
    const HANDLE thread = CreateRemoteThread(process, nullptr, 0, loadLibrary, remote, 0, nullptr);
    if (thread) {
      if (WaitForSingleObject(thread, 15000) == WAIT_OBJECT_0) GetExitCodeThread(thread, &loaded);
      CloseHandle(thread);
    }
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return loaded != 0;
}
