#pragma once
// The GTK main window's widgets and the operations of its parts. Main thread only.
#include <gtk/gtk.h>

#include <string>

#include "job/app_state.h"
#include "job/view.h"

struct GtkShell {
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  // Indexed by Control, in creation order.
  GtkWidget* controls[9] = {};
  GtkCssProvider* labelCss = nullptr;
  GdkCursor* pointer = nullptr;
};

extern GtkShell gtkShell;

// The window's session record, defined beside main; job/ is handed it wherever it needs it.
extern AppState appState;

// Builds the window and its nine controls, loads the settings file, centres the window and
// either starts the automatic run or shows the window.
// With confirmDeletes, the automatic run deletes even most of the target.
void CreateMainWindow(int automaticRun, const std::string& settingsPath, int confirmDeletes);

// Draws the two panel frames; connected to the control container's "draw".
gboolean on_fixed_draw(GtkWidget* widget, cairo_t* cr, gpointer data);
// Applies appState.labelTextColor to both labels.
void UpdateLabelColor();

// The "pointer" cursor over a panel while the folders are not locked (FoldersLocked); the default
// cursor elsewhere.
void TrackPanelHover(int x, int y);
// Opens the clicked panel's folder in the desktop's file manager; nothing while locked.
void ClickFolderPanel(int x, int y);
void OpenFolderInExplorer(int index);
// Lets the user pick the folder of panel index (0 source, 1 target) and stores it; nothing while
// locked.
void ChooseFolder(int index);

// The help page in a modal dialog of the given size, owned by the main window; its module, and
// WebKit with it, is loaded the first time. A module that cannot be loaded is said in a message.
void ShowHelpPage(int width, int height);

// A modal message box captioned "Plivex" with the information icon: OK, or Yes/No with No as
// default (1 for Yes). The parent may be null.
int RunMessageDialog(GtkWindow* parent, const std::string& text, int yesNo);

// Answers the Yes/No question open now with Yes; 0 when none is open.
int AnswerOpenQuestionYes();

// Saves the settings as a close does, and stops a running job, when the session ends while the
// window is open: SIGTERM and SIGHUP (a logout, a shutdown) and the loss of the display.
void WatchForTheEndOfTheSession();

// From the loss of the display on: the worker's calls on the window return at once and the main
// thread handles no more requests, since nothing may reach the display any more.
void ForgetTheDisplay();

// The window icons, from the images in the program; empty list when there are none.
GList* LoadWindowIcons();

// The view that carries the worker's calls over to the main thread.
View* CreateGtkView();
