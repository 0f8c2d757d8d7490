#pragma once
// The window's rules that need no toolkit: captions, panel hits, keyboard focus order and colours.
#include <cstdint>
#include <string>

// Client rectangle with the platform's rule: left and top inside, right and bottom outside.
struct PanelRect {
  int left, top, right, bottom;
};

// The two folder panels, source (0) and target (1), in client pixels.
extern const PanelRect kPanelRects[2];

// A caption whose '&' marks the access key, in the toolkit's form: '&' becomes '_', a literal '_'
// is doubled, and "&&" stands for one '&'.
std::string MnemonicCaption(const std::string& caption);

// 1 when the client point lies on panel index (0 or 1).
int PanelHit(int index, int x, int y);

// Index of the panel under the point, -1 for none.
int PanelAt(int x, int y);

// The control that Tab (forward 1) or Shift+Tab (forward 0) moves to from current among count
// controls in creation order, skipping those that are not enabled and wrapping around; current -1
// means none has the focus. -1 when no control is enabled.
int NextFocusIndex(int current, int count, int forward, const int* enabled);

// A 0x00BBGGRR colour as CSS "#rrggbb".
std::string CssColor(uint32_t colorRef);

// 0x00BBGGRR from 0..1 channel values, rounded.
uint32_t ColorRefFromRgb(double red, double green, double blue);
