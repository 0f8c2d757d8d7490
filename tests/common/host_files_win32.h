#pragma once
// What a Windows program cannot make by itself under wine but the tests need: a link of the
// host's own, and a drive letter for a folder. The calls go to the host's kernel directly, as
// another user's process on the same machine would make them. Wine only.
#include <string>

// The host's path of a Windows path; empty when not running under wine.
std::string HostPathOf(const std::string& windowsPath);

// The host's own calls on host paths: 0 on success.
int HostSymlink(const std::string& target, const std::string& link);
int HostRename(const std::string& from, const std::string& to);
int HostUnlink(const std::string& path);
