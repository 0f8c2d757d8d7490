/*
 * Formats the HTML help dialog's size options.
 */
#include "shell/win32/help_options.h"

#include <cstdio>

static std::string NumberText(int value) {
  char text[64];
  // A width of 400 becomes "dialogWidth: 400px".
  std::snprintf(text, sizeof text, "% .15G", static_cast<double>(value));
  return text;
}

std::string HelpOptionsText(int width, int height) {
  return "dialogHeight:" + NumberText(height) + "px;dialogWidth:" + NumberText(width) +
         "px; help:0; resizable:1;";
}
