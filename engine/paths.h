#pragma once
// Path rules shared by the whole program. Paths are narrow byte strings; the separator is the
// platform's own ('\\' on Windows, '/' elsewhere) and no other character separates anything.
#include <string>

extern const char kSeparator;

// Appends the separator unless the path already ends in it; an empty path becomes the separator.
void EnsureTrailingSeparator(std::string& path);

// The folder followed directly by the name: no separator is added or removed.
std::string JoinPath(const std::string& folder, const std::string& name);

// 1 when a file, folder or link exists at the path, 0 when not or when the query fails.
// On Windows a path holding '*' or '?' is a wildcard search; elsewhere they are plain characters.
int PathExists(const std::string& path);

// The text without space, tab, line feed, vertical tab and carriage return at either end.
std::string TrimBlanks(const std::string& text);

// Creates one folder level: 0 on success, -1 when the parent is missing or the name is taken.
int CreateFolder(const std::string& path);

// Deletes the file, link or whole folder tree at the path, permanently and without a question.
// Never follows a link; a missing path deletes nothing. 0, or -1 when anything of it stays; the
// platform's own error message is never shown.
int ShellDelete(const std::string& path);
