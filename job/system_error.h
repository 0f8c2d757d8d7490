#pragma once
// The system's own words for one of its error codes (errno, or GetLastError's).
#include <cstdint>
#include <string>

std::string SystemErrorText(int64_t code);
