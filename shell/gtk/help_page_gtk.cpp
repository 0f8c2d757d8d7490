// The help page: a module of its own (plivex-help.so), the one part of the window that needs
// WebKit, loaded only when Help is pressed. It serves the page and its logo from the window's
// bytes to a WebKit view in a modal dialog.
#include <webkit2/webkit2.h>

#include <cstring>

#include "shell/gtk/help_module_gtk.h"

namespace {

// The window's bytes, for the running dialog.
HelpModuleBytes pageBytes = {};

// Serves every "res:" request from the window's bytes: path "/4" gets the logo as PNG, "/3" or
// "/23/3" gets the page as HTML. Any other path, a null path, or bytes that are null or empty (as
// in a build without resources) finishes with a not-found error instead.
void on_res_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const void* data = nullptr;
  size_t size = 0;
  const char* type = nullptr;
  if (path && std::strcmp(path, "/4") == 0) {
    data = pageBytes.logo;
    size = pageBytes.logoSize;
    type = "image/png";
  } else if (path && (std::strcmp(path, "/3") == 0 || std::strcmp(path, "/23/3") == 0)) {
    data = pageBytes.page;
    size = pageBytes.pageSize;
    type = "text/html";
  }
  if (!data || size == 0) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not in the program");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // No free function is passed: the stream reads the window's bytes in place, and those bytes stay
  // with the window.
  GInputStream* stream =
      g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), type);
  g_object_unref(stream);
}

void OpenInBrowser(const char* uri) {
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(uri), nullptr};
  g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr);
}

// Only the program's own page is shown in the dialog; every other address goes to the browser.
gboolean on_help_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                               WebKitPolicyDecisionType type, gpointer) {
  // Response decisions, whether to show what was fetched, are left to WebKit's default handling;
  // only navigations are judged below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only a navigation inside this view may load a res: page; a request for a new window falls
  // through and is ignored, so the page never opens a second view.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      g_str_has_prefix(uri, "res:")) {
    return FALSE;
  }
  // http, https and mailto links go to xdg-open; an address with any other scheme is dropped
  // without a word.
  if (uri && (g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:") ||
              g_str_has_prefix(uri, "mailto:"))) {
    OpenInBrowser(uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// An empty or missing page title keeps the dialog's "Plivex" caption.
void on_help_title_changed(WebKitWebView* view, GParamSpec*, gpointer dialog) {
  const char* title = webkit_web_view_get_title(view);
  if (title && *title) gtk_window_set_title(GTK_WINDOW(dialog), title);
}

}  // namespace

// Copies the bytes before anything can load, since on_res_request reads them. The scheme is
// registered only on the first call, so a second press of Help reuses the registration on the same
// default context.
extern "C" void PlivexRunHelpPage(GtkWindow* parent, int width, int height,
                                  const HelpModuleBytes* bytes) {
  pageBytes = *bytes;
  static int registered = 0;
  WebKitWebContext* context = webkit_web_context_get_default();
  if (!registered) {
    webkit_web_context_register_uri_scheme(context, "res", on_res_request, nullptr, nullptr);
    registered = 1;
  }

  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), "Plivex");
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), width, height);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);

  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_help_decide_policy), nullptr);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_help_title_changed), dialog);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), view, TRUE, TRUE, 0);
  // on_res_request looks only at the path, so the host part of this address selects nothing; "/3"
  // picks the page.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "res://plivex.exe/3");
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(view);
  // Blocks in a nested main loop until the dialog is closed; the dialog, and the view inside it,
  // is then destroyed.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}
