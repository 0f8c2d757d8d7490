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

// Built by hand: the stock message dialog of GTK 3 shows no icon any more.
// The Yes/No question open now, if any: the end of the session answers it.
static GtkWidget* openQuestion = nullptr;

int AnswerOpenQuestionYes() {
  if (openQuestion == nullptr) return 0;
  gtk_dialog_response(GTK_DIALOG(openQuestion), GTK_RESPONSE_YES);
  return 1;
}

int RunMessageDialog(GtkWindow* parent, const std::string& text, int yesNo) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), "Plivex");
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(dialog), GDK_WINDOW_TYPE_HINT_DIALOG);
  if (parent) {
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  }

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(icon, GTK_ALIGN_START);
  const std::string shown = WithoutCarriageReturns(text);
  GtkWidget* label = gtk_label_new(shown.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  // Selectable so the text can be copied, as from any message box.
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);

  GtkWidget* focus;
  if (yesNo) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES);
    focus = gtk_dialog_add_button(GTK_DIALOG(dialog), "_No", GTK_RESPONSE_NO);
    // No is the default: Enter right away keeps the job.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
  } else {
    focus = gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  }
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(focus);
  GtkWidget* outerQuestion = openQuestion;
  if (yesNo) openQuestion = dialog;
  const int response = gtk_dialog_run(GTK_DIALOG(dialog));
  openQuestion = outerQuestion;
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_YES ? 1 : 0;
}
