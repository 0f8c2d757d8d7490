/*
 * Decodes each embedded icon PNG into a pixbuf and collects them smallest first, skipping sizes
 * with no bytes or undecodable data; the caller frees the list and its pixbufs.
 */
#include "shell/gtk/main_window_gtk.h"
#include "shell/gtk/program_images.h"

GList* LoadWindowIcons() {
  GList* icons = nullptr;
  for (int size : {16, 32, 48, 96}) {
    const ProgramBytes png = IconPngBytes(size);
    if (!png.data || png.size == 0) continue;
    GInputStream* stream =
        g_memory_input_stream_new_from_data(png.data, static_cast<gssize>(png.size), nullptr);
    GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    g_object_unref(stream);
    if (icon) icons = g_list_append(icons, icon);
  }
  return icons;
}
