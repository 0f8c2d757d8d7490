#include <windows.h>

#include "job/lower_case.h"

// CharLowerA takes a single character when the high word of its argument is zero.
unsigned char LowerCaseByte(unsigned char c) {
  const ULONG_PTR single = c;
  const LPSTR lowered = CharLowerA(reinterpret_cast<LPSTR>(single));
  return static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(lowered) & 0xFF);
}
