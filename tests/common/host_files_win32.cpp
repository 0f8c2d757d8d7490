/*
 * Reaches the Linux host from a 32-bit Windows test program under wine: paths are translated by
 * wine's exported name function, and file calls enter the host kernel directly by software
 * interrupt.
 */
#include "common/host_files_win32.h"

#include <windows.h>

#include "engine/wide_path_win32.h"

std::string HostPathOf(const std::string& windowsPath) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  // Only wine exports this, so its absence means no host path.
  if (unixName == nullptr) return std::string();
  char* name = unixName(WideText(windowsPath).c_str());
  if (name == nullptr) return std::string();
  std::string path = name;
  HeapFree(GetProcessHeap(), 0, name);
  return path;
}

// A 32-bit wine process is a 32-bit Linux process: its system calls go through int 0x80.
static int HostCall(int number, const char* first, const char* second) {
  int result = 0;
  // The call number goes in eax, the pointers in ebx and ecx; eax returns the result.
  asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(first), "c"(second) : "memory");
  return result;
}

int HostSymlink(const std::string& target, const std::string& link) {
  return HostCall(83, target.c_str(), link.c_str());
}

int HostRename(const std::string& from, const std::string& to) {
  return HostCall(38, from.c_str(), to.c_str());
}

int HostUnlink(const std::string& path) {
  return HostCall(10, path.c_str(), nullptr);
}
