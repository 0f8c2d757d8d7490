// The end of the session while the window is open: a logout sends SIGTERM or SIGHUP, and a
// display that goes away takes the window with it. Either way the settings are saved as a close
// saves them, so the next scheduled run finds the folders the user last chose.
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include "job/job_runner.h"
#include "shell/gtk/main_window_gtk.h"

namespace {

gboolean on_session_signal(gpointer) {
  // A question about the running job has nobody to answer it now: Yes ends it as a close does.
  if (!AnswerOpenQuestionYes()) EndSession(appState, 0);
  return G_SOURCE_CONTINUE;
}

// Xlib ends the process when this returns: it must not.
int OnDisplayLost(Display*) {
  ForgetTheDisplay();
  EndSession(appState, 1);
  _exit(0);
}

}  // namespace

void WatchForTheEndOfTheSession() {
  g_unix_signal_add(SIGTERM, on_session_signal, nullptr);
  g_unix_signal_add(SIGHUP, on_session_signal, nullptr);
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(OnDisplayLost);
}
