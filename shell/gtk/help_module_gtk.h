#pragma once
// What the window hands the help page module: its page and logo, kept by the window for the
// life of the process.
#include <gtk/gtk.h>

#include <cstddef>

struct HelpModuleBytes {
  const void* page;
  size_t pageSize;
  const void* logo;
  size_t logoSize;
};

// The module's one entry: the help page in a modal dialog of that size over the parent, until
// the user closes it.
extern "C" void PlivexRunHelpPage(GtkWindow* parent, int width, int height,
                                  const HelpModuleBytes* bytes);
using RunHelpPageFunction = void (*)(GtkWindow*, int, int, const HelpModuleBytes*);
