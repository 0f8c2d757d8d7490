#pragma once
// INI text as the profile functions read and write it, for platforms that lack them. Section and
// key names match without regard to case; blanks around names, values and "=" are ignored; lines
// without "=" are ignored; the first matching section and key win. Lines end in LF or CRLF.
#include <string>

// 1 and the value when the section holds the key; 0 otherwise.
int FindIniValue(const std::string& text, const std::string& section, const std::string& key,
                 std::string& value);

// The text with the key set to the value: its first line in the section replaced, or a line added
// at the end of the section, or the section added at the end. Every other line stays byte for
// byte; a new line ends as the file's first line does (LF in an empty file).
std::string SetIniValue(const std::string& text, const std::string& section, const std::string& key,
                        const std::string& value);

// 1 when the text can be stored as a name or value: a line break would end the line early and let
// the rest be read as another key.
int IsStorableIniText(const std::string& text);
