#pragma once
// Whether a folder lies on a read-only optical drive (a CD-ROM), where no backup can be written.
#include <string>

// 1 when the path's drive is a CD-ROM drive, else 0 (also when the platform cannot tell).
int IsOnOpticalDrive(const std::string& path);
