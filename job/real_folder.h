#pragma once
// The folder a path really names, for telling whether two configured folders overlap however
// they are spelled.
#include <string>

// The path with links resolved and "." and ".." taken out (the folder's own full path); the text
// as given when it names nothing that can be resolved.
std::string RealFolder(const std::string& path);

// 1 when the platform's folder names match without regard to case.
int FolderNamesIgnoreCase();
