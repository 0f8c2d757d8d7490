#pragma once
// The platform's profile (INI) file functions, on an explicit file path.
#include <string>
#include <utility>
#include <vector>

using ProfileEntries = std::vector<std::pair<std::string, std::string>>;

// The key's value in the section, read whole (a folder cut short would be
// another folder); empty when the file, section or key is absent.
std::string ReadProfileValue(const std::string& path, const std::string& section,
                             const std::string& key);

// Sets the key's value, creating the file and section when absent. 1 on success.
int WriteProfileValue(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value);

// Sets each key of the section in the file, as WriteProfileValue does, keeping every other line,
// comment, section and key as it was. 1 on success.
int WriteProfileValues(const std::string& path, const std::string& section,
                       const ProfileEntries& entries);
