/*
 * Returns the C library's message for an errno value, using the strerror_r form that returns the
 * text as a char pointer.
 */
#include "job/system_error.h"

#include <cstring>

std::string SystemErrorText(int64_t code) {
  char buffer[256];
  return strerror_r(static_cast<int>(code), buffer, sizeof buffer);
}
