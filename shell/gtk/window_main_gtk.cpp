// The main window: a fixed-size window holding the two folder panels, three check boxes and four
// buttons at their pixel positions, and the handlers that hand each event to its part.
#include <string>

#include "job/app_state.h"
#include "job/job_runner.h"
#include "job/messages.h"
#include "job/window_settings.h"
#include "shell/gtk/main_window_gtk.h"
#include "shell/gtk/window_rules.h"
#include "shell/run_files_posix.h"

GtkShell gtkShell;

namespace {

const int kClientWidth = 244;
const int kClientHeight = 150;

// Compact controls, near the classic sizes the layout was made for; the dialogs keep the theme's.
const char kWindowCss[] =
    "window.plivex-main, window.plivex-main * { font-size: 9pt; }"
    "window.plivex-main button { padding: 0 4px; min-height: 0; min-width: 0; }"
    "window.plivex-main checkbutton { padding: 0; min-height: 0; }"
    "window.plivex-main checkbutton check { margin: 0 4px 0 0; min-width: 12px; min-height: 12px; }"
    "window.plivex-main label.folder { padding: 0; }";

struct ControlPlace {
  Control control;
  const char* caption;  // '&' marks the access key; null for a label
  int isCheckBox;
  int x, y, width, height;  // width and height 0: natural size
  int command;
};

// Creation order is also the Tab order.
const ControlPlace kControls[] = {
    {CONTROL_SOURCE_LABEL, nullptr, 0, 10, 12, 154, 16, 0},
    {CONTROL_TARGET_LABEL, nullptr, 0, 10, 42, 154, 16, 0},
    {CONTROL_SYNC_BOX, "Syn&chronize Target", 1, 7, 68, 0, 0, CMD_SYNCHRONIZE},
    {CONTROL_MINIMIZE_BOX, "Minimize On &Use", 1, 7, 88, 0, 0, CMD_MINIMIZE_ON_USE},
    {CONTROL_AUTO_EXIT_BOX, "&Auto Exit", 1, 7, 108, 0, 0, CMD_AUTO_EXIT},
    {CONTROL_SOURCE_BUTTON, "&Source", 0, 174, 7, 62, 24, CMD_SOURCE},
    {CONTROL_TARGET_BUTTON, "&Target", 0, 174, 37, 62, 24, CMD_TARGET},
    {CONTROL_HELP_BUTTON, "&Help", 0, 174, 67, 62, 24, CMD_HELP},
    {CONTROL_RUN_BUTTON, "&Plivex", 0, 174, 97, 62, 24, CMD_RUN},
};

// The controls that take the keyboard focus, in creation order.
const Control kTabOrder[] = {CONTROL_SYNC_BOX,      CONTROL_MINIMIZE_BOX,  CONTROL_AUTO_EXIT_BOX,
                             CONTROL_SOURCE_BUTTON, CONTROL_TARGET_BUTTON, CONTROL_HELP_BUTTON,
                             CONTROL_RUN_BUTTON};
const int kTabCount = sizeof kTabOrder / sizeof kTabOrder[0];

void on_button_clicked(GtkButton*, gpointer data) {
  switch (GPOINTER_TO_INT(data)) {
    case CMD_SOURCE:
      ChooseFolder(0);
      break;
    case CMD_TARGET:
      ChooseFolder(1);
      break;
    case CMD_HELP:
      ShowHelpPage(618, 462);
      break;
    case CMD_RUN:
      StartJob(appState);
      break;
    default:
      break;
  }
}

gboolean on_window_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  // RequestClose destroys the window itself when it agrees, and ignores a close that arrives
  // while an earlier one is still asking or stopping; the toolkit must never destroy it.
  RequestClose(appState);
  return TRUE;
}

// Shown, the toolkit gives the first control the focus; like the Windows program's window, this
// one starts with none, so a stray key press changes nothing. Tab then reaches the first control.
void on_window_show(GtkWidget* window, gpointer) {
  gtk_window_set_focus(GTK_WINDOW(window), nullptr);
}

gboolean on_window_focus_in_event(GtkWidget* window, GdkEvent*, gpointer) {
  // The end-of-job hint lasts until the user comes back to the window.
  gtk_window_set_urgency_hint(GTK_WINDOW(window), FALSE);
  return FALSE;
}

void ClientPoint(GtkWidget* window, double x, double y, int& cx, int& cy) {
  cx = -1;
  cy = -1;
  gtk_widget_translate_coordinates(window, gtkShell.fixed, static_cast<int>(x), static_cast<int>(y),
                                   &cx, &cy);
}

// For motion and for entering alike: the pointer may come in right onto a panel, with no motion
// inside the window yet.
gboolean on_window_pointer_event(GtkWidget* window, GdkEvent* event, gpointer) {
  double eventX, eventY;
  if (gdk_event_get_window(event) != gtk_widget_get_window(window) ||
      !gdk_event_get_coords(event, &eventX, &eventY)) {
    return FALSE;
  }
  int x, y;
  ClientPoint(window, eventX, eventY, x, y);
  TrackPanelHover(x, y);
  return FALSE;
}

gboolean on_window_button_release_event(GtkWidget* window, GdkEventButton* event, gpointer) {
  if (event->button != 1 || event->window != gtk_widget_get_window(window)) return FALSE;
  int x, y;
  ClientPoint(window, event->x, event->y, x, y);
  ClickFolderPanel(x, y);
  // Handled here: passed on, GTK hands the same release to this handler a second time.
  return TRUE;
}

int IsEnterOrEscape(guint keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter ||
         keyval == GDK_KEY_Escape;
}

// Tab and Shift+Tab walk the controls in creation order, as a dialog does, not by position.
// Enter presses a focused push button, as the dialog manager of Windows does; on a check box it
// does nothing (one stray Enter would turn on Synchronize Target and its deletes), nor does Esc.
gboolean on_window_key_press_event(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (IsEnterOrEscape(event->keyval)) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (event->keyval != GDK_KEY_Escape && focus != nullptr && GTK_IS_BUTTON(focus) &&
        !GTK_IS_TOGGLE_BUTTON(focus) && gtk_widget_is_sensitive(focus)) {
      gtk_button_clicked(GTK_BUTTON(focus));
    }
    return TRUE;
  }
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  int forward;
  if (event->keyval == GDK_KEY_Tab && modifiers == 0) {
    forward = 1;
  } else if (event->keyval == GDK_KEY_ISO_Left_Tab ||
             (event->keyval == GDK_KEY_Tab && modifiers == GDK_SHIFT_MASK)) {
    forward = 0;
  } else {
    return FALSE;
  }
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  int current = -1;
  int enabled[kTabCount];
  for (int i = 0; i < kTabCount; ++i) {
    GtkWidget* control = gtkShell.controls[kTabOrder[i]];
    if (control == focus) current = i;
    enabled[i] = gtk_widget_is_sensitive(control) ? 1 : 0;
  }
  const int next = NextFocusIndex(current, kTabCount, forward, enabled);
  if (next >= 0) gtk_widget_grab_focus(gtkShell.controls[kTabOrder[next]]);
  return TRUE;
}

GtkWidget* CreateControl(const ControlPlace& place) {
  GtkWidget* widget;
  if (!place.caption) {
    widget = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
    gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_END);
    // Without a cap the fixed container hands a long path all the width it asks for.
    gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
    gtk_label_set_single_line_mode(GTK_LABEL(widget), TRUE);
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_style_context_add_class(style, "folder");
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(gtkShell.labelCss),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  } else {
    const std::string caption = MnemonicCaption(place.caption);
    widget = place.isCheckBox ? gtk_check_button_new_with_mnemonic(caption.c_str())
                              : gtk_button_new_with_mnemonic(caption.c_str());
    gtk_widget_set_focus_on_click(widget, FALSE);
    if (!place.isCheckBox) {
      g_signal_connect(widget, "clicked", G_CALLBACK(on_button_clicked),
                       GINT_TO_POINTER(place.command));
    }
  }
  if (place.width > 0) gtk_widget_set_size_request(widget, place.width, place.height);
  gtk_fixed_put(GTK_FIXED(gtkShell.fixed), widget, place.x, place.y);
  return widget;
}

// A screen reader reads a label by its text alone, a path that does not say which folder it is,
// and the run button by its caption, which does not say what it does.
void NameForScreenReaders() {
  atk_object_set_name(gtk_widget_get_accessible(gtkShell.controls[CONTROL_SOURCE_LABEL]),
                      "Source folder");
  atk_object_set_name(gtk_widget_get_accessible(gtkShell.controls[CONTROL_TARGET_LABEL]),
                      "Target folder");
  atk_object_set_description(gtk_widget_get_accessible(gtkShell.controls[CONTROL_RUN_BUTTON]),
                             "Runs the backup: copies the source folder into the target folder");
}

void ApplyWindowCss() {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kWindowCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

}  // namespace

void CreateMainWindow(int automaticRun, const std::string& settingsPath, int confirmDeletes) {
  appState.settingsPath = settingsPath;
  appState.record.SetPath(RunLogPathFor(settingsPath));
  appState.view = CreateGtkView();
  ApplyWindowCss();
  gtkShell.labelCss = gtk_css_provider_new();
  gtkShell.pointer = gdk_cursor_new_from_name(gdk_display_get_default(), "pointer");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtkShell.window = window;
  gtk_window_set_title(GTK_WINDOW(window), "Plivex");
  gtk_style_context_add_class(gtk_widget_get_style_context(window), "plivex-main");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_NORMAL);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GList* icons = LoadWindowIcons();
  if (icons) gtk_window_set_icon_list(GTK_WINDOW(window), icons);
  g_list_free_full(icons, g_object_unref);
  gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                    GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK);

  gtkShell.fixed = gtk_fixed_new();
  gtk_widget_set_size_request(gtkShell.fixed, kClientWidth, kClientHeight);
  gtk_container_add(GTK_CONTAINER(window), gtkShell.fixed);
  g_signal_connect(gtkShell.fixed, "draw", G_CALLBACK(on_fixed_draw), nullptr);
  for (const ControlPlace& place : kControls)
    gtkShell.controls[place.control] = CreateControl(place);
  NameForScreenReaders();
  UpdateLabelColor();

  g_signal_connect(window, "delete-event", G_CALLBACK(on_window_delete_event), nullptr);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_window_focus_in_event), nullptr);
  g_signal_connect(window, "motion-notify-event", G_CALLBACK(on_window_pointer_event), nullptr);
  g_signal_connect(window, "enter-notify-event", G_CALLBACK(on_window_pointer_event), nullptr);
  g_signal_connect(window, "button-release-event", G_CALLBACK(on_window_button_release_event),
                   nullptr);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_window_key_press_event), nullptr);
  g_signal_connect_after(window, "show", G_CALLBACK(on_window_show), nullptr);
  gtk_widget_show_all(gtkShell.fixed);

  LoadSettings(appState);

  // The window is centred by the toolkit when it is first shown, whichever way that happens.
  if (automaticRun) {
    appState.automaticRun = 1;
    appState.confirmDeletes = confirmDeletes;
    StartJob(appState);
  } else {
    gtk_widget_show(window);
  }
}
