#pragma once

#include <string>

// Checks of the resource files shared by the Linux test (embedded bytes) and the Windows test
// (resources read back from the test's own .exe). Each reports failures through GoogleTest.

// The whole content of a file, or "" when it cannot be read (with a test failure).
std::string ReadWholeFile(const std::string& path);

// The help page: one line of printable ASCII holding every required text in order, the command
// line naming the program as command ("Plivex x" on Windows, "plivex x" on Linux).
void ExpectHelpPage(const std::string& page, const std::string& command);

// A well-formed PNG of this size, bit depth 8, colour type (2 RGB, 6 RGBA), not interlaced;
// an RGB image must carry no transparency chunk either.
void ExpectPng(const std::string& png, unsigned width, unsigned height, int colourType);

// The manifest: the assembly, its identity and the one common-controls dependency, nothing more.
void ExpectManifest(const std::string& manifest);
