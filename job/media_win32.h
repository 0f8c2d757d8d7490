#pragma once
// The Windows side of the writable-media check: which kind of drive refuses a target.

// 1 for a kind that GetDriveTypeA reports (DRIVE_CDROM...) on which no backup can be written.
int IsRefusedDriveType(unsigned int driveType);
