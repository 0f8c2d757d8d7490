#pragma once
// The platform's lower-case form of one byte of the narrow character set.

unsigned char LowerCaseByte(unsigned char c);
