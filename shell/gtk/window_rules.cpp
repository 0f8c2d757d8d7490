/*
 * Holds the window rules that need no toolkit: it turns '&' access-key captions into the '_' form,
 * hit-tests the two fixed panel rectangles, steps keyboard focus through the enabled controls, and
 * converts 0x00BBGGRR colours to CSS text and from 0..1 channels.
 */
#include "shell/gtk/window_rules.h"

#include <cmath>
#include <cstdio>

const PanelRect kPanelRects[2] = {{6, 8, 168, 30}, {6, 38, 168, 60}};

std::string MnemonicCaption(const std::string& caption) {
  std::string result;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    // "A && _B" becomes "A & __B"; a lone trailing '&' still becomes '_'.
    if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      result += '&';
      ++i;
    } else if (c == '&') {
      result += '_';
    } else if (c == '_') {
      result += "__";
    } else {
      result += c;
    }
  }
  return result;
}

int PanelHit(int index, int x, int y) {
  if (index < 0 || index > 1) return 0;
  const PanelRect& r = kPanelRects[index];
  // Right and bottom are outside, so x 168 misses panel 0.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int PanelAt(int x, int y) {
  for (int i = 0; i < 2; ++i) {
    if (PanelHit(i, x, y)) return i;
  }
  // Points between the panels, such as y 30..37, hit neither.
  return -1;
}

int NextFocusIndex(int current, int count, int forward, const int* enabled) {
  if (count <= 0) return -1;
  int index = current;
  // At most count steps visit each control once; with count 3, current 2 and forward, index
  // becomes 0.
  for (int step = 0; step < count; ++step) {
    if (forward) {
      index = index < 0 ? 0 : (index + 1) % count;
    } else {
      index = index <= 0 ? count - 1 : index - 1;
    }
    if (enabled[index]) return index;
  }
  return -1;
}

std::string CssColor(uint32_t colorRef) {
  char text[8];
  // The low byte is red, so 0x00FF8000 gives "#0080ff".
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colorRef & 0xFFu, (colorRef >> 8) & 0xFFu,
                (colorRef >> 16) & 0xFFu);
  return text;
}

static uint32_t Channel(double value) {
  if (value < 0) value = 0;
  if (value > 1) value = 1;
  // Values are clamped first; 0.5 gives 127.5, which rounds to 128.
  return static_cast<uint32_t>(std::lround(value * 255.0));
}

uint32_t ColorRefFromRgb(double red, double green, double blue) {
  return Channel(red) | (Channel(green) << 8) | (Channel(blue) << 16);
}
