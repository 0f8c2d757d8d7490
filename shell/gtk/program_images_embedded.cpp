/*
 * Hands out the resources library's blobs as plain pointer and size pairs, with icons limited to
 * the four sizes the window loads.
 */
#include "resources/embedded.h"
#include "shell/gtk/program_images.h"

template <typename Blob>
static ProgramBytes Bytes(const Blob& blob) {
  return {static_cast<const void*>(blob.data), static_cast<size_t>(blob.size)};
}

ProgramBytes HelpPageBytes() {
  return Bytes(HelpPage());
}

ProgramBytes LogoPngBytes() {
  return Bytes(LogoPng());
}

ProgramBytes IconPngBytes(int size) {
  if (size != 16 && size != 32 && size != 48 && size != 96) return {nullptr, 0};
  return Bytes(IconPng(size));
}
