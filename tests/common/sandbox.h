#pragma once
// The one temporary folder of every test suite: a private folder per test, removed with everything
// inside by the destructor, and the few file helpers tests build their trees with. Paths are the
// engine's path texts (UTF-8, the platform's separators).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Ticks of the platform's last-write time: 100 ns on Windows, 1 ns elsewhere.
extern const int64_t kTick;
// 2020-09-13 12:26:40 UTC in those ticks: a time no test run will ever give a file by itself.
extern const int64_t kBaseTime;

class Sandbox {
 public:
  // Made in the system's temporary folder (TMPDIR, or TMP/TEMP on Windows).
  Sandbox();
  // Made in `parent`. When the folder cannot be made, throws std::runtime_error naming the parent
  // and the reason: the test stops there, never going on with a path that is not its own.
  explicit Sandbox(const std::string& parent);
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The sandbox's folder, without a trailing separator.
  const std::string& Root() const { return root_; }
  // Root joined with a relative path written with '/', turned into the platform's separators;
  // Path("") is the root with a trailing separator.
  std::string Path(const std::string& relative) const;

 private:
  std::string root_;
};

// The engine's path text (UTF-8) as the standard library's path: on Windows the long wide
// form, so every name and depth is reachable.
std::filesystem::path HostPath(const std::string& path);

void MakeFolder(const std::string& path);
// Makes the folder `top` and below it a chain of folders whose path runs past `length` characters
// (on Windows far beyond MAX_PATH); returns the chain's names below `top`, each after a separator.
std::string MakeDeepFolder(const std::string& top, size_t length);
// Writes the file and gives it the last-write time.
void WriteFile(const std::string& path, const std::string& content, int64_t time = kBaseTime);
// Writes the file, which keeps the time of now.
void WriteFileText(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
int64_t WriteTime(const std::string& path);
void SetWriteTime(const std::string& path, int64_t time);
// Sets the last-write time in whole seconds since 1970, for dates beyond the ticks' range.
void SetWriteTimeSeconds(const std::string& path, int64_t seconds);
// Hidden as the platform knows it (Windows: the attribute; elsewhere the name's leading dot).
void MakeHidden(const std::string& path);
// Hidden and read-only as the platform knows them (the name is the caller's: ".x" hides on Linux).
void MakeHiddenReadOnly(const std::string& path);
// Removes a tree whatever its depth, its names and its folders' permissions, without a shell. It
// never goes on through a link, nor into another file system mounted inside (on Windows, any
// reparse point): those stay, reported on stderr with whatever else could not go.
void RemoveTree(const std::string& path);

// Every entry below the folder, sorted, relative with '/' between names: "sub/" for a folder,
// "name=content" for a file, "name->text" for a symbolic link.
std::vector<std::string> Snapshot(const std::string& folder);

// 1 while a copy into the folder has a temporary open or visible there.
int CopyTempVisible(const std::string& folder);
