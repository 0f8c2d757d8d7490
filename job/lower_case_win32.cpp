#include <windows.h>

#include "job/lower_case.h"

// Texts are UTF-8: a byte from 0x80 up is part of a longer character, never a letter of its
// own, and stays as it is. CharLowerA takes a single character when the high word of its
// argument is zero.
unsigned char LowerCaseByte(unsigned char c) {
  if (c >= 0x80) return c;
  const ULONG_PTR single = c;
  const LPSTR lowered = CharLowerA(reinterpret_cast<LPSTR>(single));
  return static_cast<unsigned char>(reinterpret_cast<ULONG_PTR>(lowered) & 0xFF);
}
