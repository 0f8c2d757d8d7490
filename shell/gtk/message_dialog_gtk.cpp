#include <string>

#include "shell/gtk/main_window_gtk.h"

// The texts use Windows line breaks; a GTK label would show the carriage returns.
static std::string WithoutCarriageReturns(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != '\r') result += c;
  }
  return result;
}

int RunMessageDialog(GtkWindow* parent, const std::string& text, int yesNo) {
  const std::string shown = WithoutCarriageReturns(text);
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_INFO, yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", shown.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Plivex");
  if (yesNo) {
    // No is the default: Enter or Space right away keeps the job.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    GtkWidget* no = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    if (no) gtk_widget_grab_focus(no);
  }
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_YES ? 1 : 0;
}
