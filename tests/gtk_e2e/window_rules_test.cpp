/*
 * Table-driven checks of the GTK window's pure helpers: caption mnemonics, panel hit tests, focus
 * order and colour conversion. Each loop prints its input row on failure.
 */
#include "shell/gtk/window_rules.h"

#include <gtest/gtest.h>

TEST(MnemonicCaption, TurnsAccessMarksIntoUnderscores) {
  const struct {
    const char* caption;
    const char* expected;
  } cases[] = {
      {"Syn&chronize Target", "Syn_chronize Target"},
      {"&Plivex", "_Plivex"},
      {"Minimize On &Use", "Minimize On _Use"},
      {"No mark", "No mark"},
      {"Save && &Quit", "Save & _Quit"},
      {"snake_case &x", "snake__case _x"},
      {"end&", "end_"},
  };
  // One & marks the next letter, && keeps a literal &, an existing _ doubles so it shows as
  // itself, and a trailing & still becomes _.
  for (const auto& c : cases) {
    EXPECT_EQ(MnemonicCaption(c.caption), c.expected) << " for [" << c.caption << ']';
  }
}

TEST(PanelHit, LeftAndTopEdgesInRightAndBottomOut) {
  const struct {
    int x, y;
    int panel;
  } cases[] = {
      {6, 8, 0},    {167, 29, 0}, {168, 20, -1}, {100, 30, -1},   {5, 20, -1},
      {6, 7, -1},   {10, 12, 0},  {6, 38, 1},    {167, 59, 1},    {168, 59, -1},
      {50, 60, -1}, {50, 34, -1}, {-1, -1, -1},  {65535, 20, -1},
  };
  // Panel 0 spans x 6..167 and y 8..29, panel 1 the same columns at y 38..59; left and top edges
  // are in, so (6,7) and (168,20) miss. PanelHit must agree with PanelAt for both indices.
  for (const auto& c : cases) {
    EXPECT_EQ(PanelAt(c.x, c.y), c.panel) << " at " << c.x << ',' << c.y;
    for (int index = 0; index < 2; ++index) {
      EXPECT_EQ(PanelHit(index, c.x, c.y), c.panel == index ? 1 : 0)
          << " panel " << index << " at " << c.x << ',' << c.y;
    }
  }
}

TEST(NextFocusIndex, WalksEnabledControlsInCreationOrderAndWraps) {
  const int all[] = {1, 1, 1, 1};
  const int some[] = {0, 1, 0, 1};
  const int none[] = {0, 0, 0, 0};
  const struct {
    int current, forward;
    const int* enabled;
    int expected;
  } cases[] = {
      {-1, 1, all, 0}, {0, 1, all, 1},  {3, 1, all, 0},   {-1, 0, all, 3},
      {0, 0, all, 3},  {2, 0, all, 1},  {-1, 1, some, 1}, {1, 1, some, 3},
      {3, 1, some, 1}, {1, 0, some, 3}, {0, 1, none, -1},
  };
  // From -1 the walk starts at the first enabled control (0) going forward or the last (3) going
  // back; with some, 3 forward wraps to 1; with none it gives -1.
  for (const auto& c : cases) {
    EXPECT_EQ(NextFocusIndex(c.current, 4, c.forward, c.enabled), c.expected)
        << " from " << c.current << (c.forward ? " forward" : " backward");
  }
}

TEST(Colors, ColorRefIsBlueGreenRedFromTheHighByte) {
  EXPECT_EQ(CssColor(0x000000), "#000000");
  EXPECT_EQ(CssColor(0x6D6D6D), "#6d6d6d");
  // 0x00FF8000 holds blue FF, green 80 and red 00, so it prints as #0080ff; ColorRefFromRgb clamps
  // -0.2 to 0 and 2.0 to 255.
  EXPECT_EQ(CssColor(0x00FF8000), "#0080ff");
  EXPECT_EQ(ColorRefFromRgb(1.0, 0.5, 0.0), 0x0080FFu);
  EXPECT_EQ(ColorRefFromRgb(-0.2, 2.0, 0.0), 0x00FF00u);
  EXPECT_EQ(CssColor(ColorRefFromRgb(0x8b / 255.0, 0x8e / 255.0, 0x8f / 255.0)), "#8b8e8f");
}
