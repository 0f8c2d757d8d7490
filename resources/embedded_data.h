#pragma once

// Arrays written at build time by embed.cmake; each holds one NUL more than its size says.
extern const unsigned char kHelpPageBytes[];
extern const unsigned long kHelpPageSize;
extern const unsigned char kLogoPngBytes[];
extern const unsigned long kLogoPngSize;
extern const unsigned char kIcon16Bytes[];
extern const unsigned long kIcon16Size;
extern const unsigned char kIcon32Bytes[];
extern const unsigned long kIcon32Size;
extern const unsigned char kIcon48Bytes[];
extern const unsigned long kIcon48Size;
extern const unsigned char kIcon96Bytes[];
extern const unsigned long kIcon96Size;
