#include "job/mount_guard_win32.h"

#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/wide_path_win32.h"
#include "job/mount_guard.h"

namespace {

// The fixed part of a mount point's reparse data: tag, data length, reserved, then the offsets
// and lengths (in bytes, from the start of the path buffer) of the substitute and print names.
const size_t kMountHeader = 16;

WORD WordAt(const unsigned char* data, size_t offset) {
  WORD value = 0;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

int StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// The reparse data of the entry itself, never what it leads to; empty when it has none or it
// cannot be read.
std::vector<unsigned char> ReparseData(const std::wstring& path) {
  std::vector<unsigned char> data;
  const HANDLE entry = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (entry == INVALID_HANDLE_VALUE) return data;
  data.resize(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD length = 0;
  if (!DeviceIoControl(entry, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                       static_cast<DWORD>(data.size()), &length, nullptr)) {
    length = 0;
  }
  CloseHandle(entry);
  data.resize(length);
  return data;
}

// The configured source in full, without a trailing separator but for a drive's top. Links are
// not resolved: a mounted folder whose volume is away resolves to nothing, and the state must
// name the same folder whether its volume is there or not.
std::string SourceRoot(const std::string& source) {
  const std::wstring full = LongPath(source);
  std::string root = full.empty() ? source : Utf8Text(WithoutLongPrefix(full));
  while (root.size() > 3 && root.back() == '\\') root.pop_back();
  return root;
}

std::string Join(const std::string& root, const std::string& relative) {
  if (relative.empty()) return root;
  return root.back() == '\\' ? root + relative : root + "\\" + relative;
}

// The folders the system has volumes mounted in now, each without its trailing separator; a
// drive's top ("D:\") is no folder of another volume and is left out.
std::vector<std::string> MountedFolders() {
  std::vector<std::string> folders;
  wchar_t volume[MAX_PATH];
  const HANDLE search = FindFirstVolumeW(volume, MAX_PATH);
  if (search == INVALID_HANDLE_VALUE) return folders;
  do {
    std::vector<wchar_t> names(1024);
    DWORD needed = 0;
    if (!GetVolumePathNamesForVolumeNameW(volume, names.data(), static_cast<DWORD>(names.size()),
                                          &needed)) {
      if (GetLastError() != ERROR_MORE_DATA) continue;
      names.resize(needed);
      if (!GetVolumePathNamesForVolumeNameW(volume, names.data(), needed, &needed)) continue;
    }
    for (const wchar_t* name = names.data(); *name != L'\0'; name += wcslen(name) + 1) {
      std::string folder = Utf8Text(name, wcslen(name));
      if (folder.size() <= 3) continue;
      while (folder.back() == '\\') folder.pop_back();
      folders.push_back(folder);
    }
  } while (FindNextVolumeW(search, volume, MAX_PATH));
  FindVolumeClose(search);
  return folders;
}

// The relative path with each name as the folder above lists it: the job matches names as the
// source lists them, and the system may spell a mounted folder otherwise. A name that can't be
// found stays as given.
std::string AsListed(const std::string& root, const std::string& relative) {
  std::string listed;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('\\', start);
    if (end == std::string::npos) end = relative.size();
    std::string name = relative.substr(start, end - start);
    const std::string at = Join(root, listed.empty() ? name : listed + "\\" + name);
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(LongPath(at).c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
      name = Utf8Text(data.cFileName, wcslen(data.cFileName));
      FindClose(search);
    }
    listed += listed.empty() ? name : "\\" + name;
    start = end + 1;
  }
  return listed;
}

std::string ReadStateFile(const std::string& path) {
  std::string text;
  std::FILE* in = _wfopen(WideText(path).c_str(), L"rb");
  if (in == nullptr) return text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
  std::fclose(in);
  return text;
}

}  // namespace

std::wstring MountedVolumeOf(const unsigned char* data, size_t size) {
  if (size < kMountHeader) return L"";
  DWORD tag = 0;
  std::memcpy(&tag, data, sizeof tag);
  if (tag != IO_REPARSE_TAG_MOUNT_POINT) return L"";
  const size_t dataLength = WordAt(data, 4);
  if (8 + dataLength > size || dataLength < kMountHeader - 8) return L"";
  const size_t names = dataLength - (kMountHeader - 8);
  const size_t offset = WordAt(data, 8);
  const size_t length = WordAt(data, 10);
  if (offset % 2 != 0 || length % 2 != 0 || offset + length > names) return L"";
  std::wstring substitute(length / 2, L'\0');
  std::memcpy(substitute.data(), data + kMountHeader + offset, length);
  // A volume's name: "\??\Volume{" and the GUID, closed by "}" and the separator. A junction
  // names a folder ("\??\C:\data") instead.
  const std::wstring prefix = L"\\??\\Volume{";
  if (!StartsWithNoCase(substitute, prefix)) return L"";
  if (substitute.back() != L'\\') substitute += L'\\';
  const size_t close = substitute.find(L'}', prefix.size());
  if (close == std::wstring::npos || close + 2 != substitute.size()) return L"";
  return L"\\\\?\\" + substitute.substr(4);
}

int VolumeAnswers(const std::wstring& volume) {
  // No message box for a drive without its media: the answer is enough.
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  DWORD serial = 0;
  const BOOL answered =
      GetVolumeInformationW(volume.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
  SetErrorMode(previous);
  return answered ? 1 : 0;
}

MountPlace MountPlaceAt(const std::string& path) {
  const std::wstring wide = LongPath(path);
  if (wide.empty()) return MountPlace::kNone;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    const int gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return gone ? MountPlace::kGone : MountPlace::kNone;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return MountPlace::kNone;
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return MountPlace::kPlain;
  const std::vector<unsigned char> data = ReparseData(wide);
  const std::wstring volume = MountedVolumeOf(data.data(), data.size());
  if (volume.empty()) return MountPlace::kOther;
  return VolumeAnswers(volume) ? MountPlace::kMounted : MountPlace::kVolumeAway;
}

int RelativeBelowWin32(const std::string& root, const std::string& path, std::string& relative) {
  const std::wstring wideRoot = WideText(root);
  const std::wstring widePath = WideText(path);
  if (SamePathText(wideRoot, widePath)) {
    relative.clear();
    return 1;
  }
  const std::wstring prefix = wideRoot.back() == L'\\' ? wideRoot : wideRoot + L"\\";
  if (widePath.size() <= prefix.size() || !StartsWithNoCase(widePath, prefix)) return 0;
  relative = Utf8Text(widePath.substr(prefix.size()));
  return 1;
}

std::vector<std::string> UnmountedSourceFolders(const std::string& source,
                                                const std::vector<std::string>& remembered) {
  const std::string root = SourceRoot(source);
  std::vector<std::string> folders;
  // The source itself is looked at every time; its folders only where a run saw a volume.
  std::vector<std::string> places = remembered;
  if (std::find(places.begin(), places.end(), "") == places.end()) places.push_back("");
  for (const std::string& relative : places) {
    const MountPlace place = MountPlaceAt(Join(root, relative));
    const int wasMounted =
        std::find(remembered.begin(), remembered.end(), relative) != remembered.end();
    // A folder that had a volume and is now a plain one sits on its parent's volume: emptied of
    // what the backup holds, not by the user; and one gone altogether went with its volume.
    const int leftBehind =
        place == MountPlace::kPlain || (place == MountPlace::kGone && !relative.empty());
    if (place == MountPlace::kVolumeAway || (leftBehind && wasMounted)) {
      const std::string listed = AsListed(root, relative);
      if (std::find(folders.begin(), folders.end(), listed) == folders.end()) {
        folders.push_back(listed);
      }
    }
  }
  return folders;
}

std::vector<std::string> LoadMountState(const std::string& statePath, const std::string& source) {
  if (statePath.empty()) return {};
  return ReadMountState(ReadStateFile(statePath), SourceRoot(source));
}

void SaveMountState(const std::string& statePath, const std::string& source,
                    const std::vector<std::string>& heldBack) {
  if (statePath.empty()) return;
  const std::string root = SourceRoot(source);
  std::vector<std::string> points = heldBack;
  for (const std::string& folder : MountedFolders()) {
    std::string relative;
    if (RelativeBelowWin32(root, folder, relative) &&
        std::find(points.begin(), points.end(), relative) == points.end()) {
      points.push_back(relative);
    }
  }
  WriteMountState(statePath, MountStateText(root, points));
}
