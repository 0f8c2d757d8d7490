/*
 * Hands out the files compiled in through embedded_data.h as pointer and size pairs. IconPng
 * chooses by pixel size and gives {nullptr, 0} for any size it has no icon for.
 */
#include "resources/embedded.h"

#include "resources/embedded_data.h"

EmbeddedFile HelpPage() {
  return {kHelpPageBytes, kHelpPageSize};
}

EmbeddedFile LogoPng() {
  return {kLogoPngBytes, kLogoPngSize};
}

EmbeddedFile IconPng(int pixels) {
  switch (pixels) {
    case 16:
      return {kIcon16Bytes, kIcon16Size};
    case 32:
      return {kIcon32Bytes, kIcon32Size};
    case 48:
      return {kIcon48Bytes, kIcon48Size};
    case 96:
      return {kIcon96Bytes, kIcon96Size};
    default:
      return {nullptr, 0};
  }
}
