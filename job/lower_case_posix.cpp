#include "job/lower_case.h"

// No code page here: a fixed mapping of the ASCII letters; every other byte maps to itself.
unsigned char LowerCaseByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + ('a' - 'A'));
  return c;
}
