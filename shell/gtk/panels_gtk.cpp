// The two folder panels: frames, label colour, pointer cursor, opening a folder, and the folder
// chooser behind the Source and Target buttons.
#include <string>

#include "engine/paths.h"
#include "job/app_state.h"
#include "job/checks.h"
#include "job/messages.h"
#include "shell/gtk/main_window_gtk.h"
#include "shell/gtk/window_rules.h"

namespace {

struct PanelInfo {
  Control label;
  std::string AppState::*folder;
  const char* chooserTitle;
};

const PanelInfo kPanels[2] = {
    {CONTROL_SOURCE_LABEL, &AppState::sourceFolder, "Choose source folder"},
    {CONTROL_TARGET_LABEL, &AppState::targetFolder, "Choose target folder"},
};

// The classic button-shadow grey: themes have no single colour for a plain frame line.
const double kShadowGrey = 160.0 / 255.0;

}  // namespace

gboolean on_fixed_draw(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, kShadowGrey, kShadowGrey, kShadowGrey);
  cairo_set_line_width(cr, 1.0);
  for (const PanelRect& r : kPanelRects) {
    // Half-pixel offsets put the one-pixel line on columns left..right-1 and rows top..bottom-1.
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  return FALSE;
}

// Idle, the paths keep the theme's own text colour (the black of the classic window would be
// unreadable in a dark theme); working, they take labelTextColor, the theme's insensitive colour.
void UpdateLabelColor() {
  std::string css;
  if (appState.busy.load() != 0) {
    css = "label { color: " + CssColor(appState.labelTextColor.load()) + "; }";
  }
  gtk_css_provider_load_from_data(gtkShell.labelCss, css.c_str(), -1, nullptr);
}

void TrackPanelHover(int x, int y) {
  GdkWindow* window = gtkShell.window ? gtk_widget_get_window(gtkShell.window) : nullptr;
  if (!window) return;
  const int hit = !FoldersLocked(appState) && PanelAt(x, y) >= 0;
  gdk_window_set_cursor(window, hit ? gtkShell.pointer : nullptr);
}

void ClickFolderPanel(int x, int y) {
  if (FoldersLocked(appState)) return;
  const int index = PanelAt(x, y);
  if (index >= 0) OpenFolderInExplorer(index);
}

// The window was minimised for a file manager that never came: bring it back and say so.
static void ShowFileManagerFailure() {
  if (!gtkShell.window) return;
  gtk_window_deiconify(GTK_WINDOW(gtkShell.window));
  RunMessageDialog(GTK_WINDOW(gtkShell.window), kFileManagerFailedMessage, 0);
}

static void on_opener_exited(GPid pid, gint status, gpointer) {
  g_spawn_close_pid(pid);
  if (!g_spawn_check_wait_status(status, nullptr)) ShowFileManagerFailure();
}

void OpenFolderInExplorer(int index) {
  const std::string folder = appState.*(kPanels[index].folder);
  if (folder.empty() || !PathExists(folder)) {
    RunMessageDialog(GTK_WINDOW(gtkShell.window), kFolderMissingMessage, 0);
    return;
  }
  gtk_window_iconify(GTK_WINDOW(gtkShell.window));
  // The folder is its own argument: no shell ever sees it, whatever characters it holds.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(folder.c_str()), nullptr};
  GPid pid;
  if (!g_spawn_async(nullptr, argv, nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                     nullptr, nullptr, &pid, nullptr)) {
    ShowFileManagerFailure();
    return;
  }
  // The opener ends once it has handed the folder on; a failure shows in its exit status.
  g_child_watch_add(pid, on_opener_exited, nullptr);
}

void ChooseFolder(int index) {
  if (FoldersLocked(appState)) return;
  const PanelInfo& panel = kPanels[index];
  const std::string current = appState.*(panel.folder);
  // Else the home folder: the program's own folder is /usr/bin for an installed program.
  const std::string initial =
      !current.empty() && PathExists(current) ? current : std::string(g_get_home_dir());

  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      panel.chooserTitle, GTK_WINDOW(gtkShell.window), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
      "_Cancel", GTK_RESPONSE_CANCEL, "_Select", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), initial.c_str());
  std::string chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (name) chosen = name;
    g_free(name);
  }
  gtk_widget_destroy(dialog);
  // A job may have been started while the chooser was open.
  if (chosen.empty() || FoldersLocked(appState)) return;

  EnsureTrailingSeparator(chosen);
  if (index == 1 && !CheckWritableMedia(appState, chosen)) return;
  appState.view->SetText(panel.label, chosen);
  gtk_widget_queue_draw(gtkShell.window);
  appState.*(panel.folder) = chosen;
}
