#pragma once

// The help page, its logo and the icons, carried inside the Linux program. The Windows program
// carries the same files as resources (plivex.rc) instead.

struct EmbeddedFile {
  const unsigned char* data;  // static storage, valid for the life of the process
  unsigned long size;
};

// help.html: one line of ASCII.
EmbeddedFile HelpPage();
// logo.png: 205 x 32 RGB.
EmbeddedFile LogoPng();
// icon-<pixels>.png for 16, 32, 48 or 96; {nullptr, 0} for any other size.
EmbeddedFile IconPng(int pixels);
