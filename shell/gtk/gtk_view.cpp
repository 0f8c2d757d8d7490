// The View on GTK: calls from the worker are queued on the main context and the worker waits
// until the main thread has carried them out; calls on the main thread run at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "job/app_state.h"
#include "job/failure_text.h"
#include "shell/gtk/main_window_gtk.h"
#include "shell/gtk/window_rules.h"

namespace {

struct Request {
  std::function<void()> work;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

gboolean RunRequest(gpointer data) {
  Request* request = static_cast<Request*>(data);
  request->work();
  // Notified under the lock: the waiting worker owns the request and may free it at once.
  std::lock_guard<std::mutex> lock(request->mutex);
  request->finished = true;
  request->done.notify_one();
  return G_SOURCE_REMOVE;
}

class GtkView : public View {
 public:
  GtkView() : mainThread_(std::this_thread::get_id()) {}

  int GetCheck(Control box) override {
    int state = 0;
    OnMain([&] {
      state = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gtkShell.controls[box])) ? 1 : 0;
    });
    return state;
  }

  void SetCheck(Control box, int state) override {
    OnMain([&] {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(gtkShell.controls[box]), state != 0);
    });
  }

  std::string GetText(Control label) override {
    std::string text;
    OnMain([&] { text = gtk_label_get_text(GTK_LABEL(gtkShell.controls[label])); });
    return text;
  }

  void SetText(Control label, const std::string& text) override {
    OnMain([&] {
      GtkLabel* widget = GTK_LABEL(gtkShell.controls[label]);
      gtk_label_set_text(widget, text.c_str());
      // The label clips long paths; the whole path stays readable in its tooltip.
      gtk_widget_set_tooltip_text(GTK_WIDGET(widget), text.empty() ? nullptr : text.c_str());
    });
  }

  void Enable(Control control, int enabled) override {
    OnMain([&] { gtk_widget_set_sensitive(gtkShell.controls[control], enabled != 0); });
  }

  void SetTitle(const std::string& title) override {
    OnMain([&] { gtk_window_set_title(GTK_WINDOW(gtkShell.window), title.c_str()); });
  }

  void Show(ShowMode mode) override {
    OnMain([&] {
      GtkWindow* window = GTK_WINDOW(gtkShell.window);
      if (mode == SHOW_HIDDEN) {
        gtk_widget_hide(gtkShell.window);
      } else if (mode == SHOW_MINIMIZED) {
        // Iconifying a hidden window maps it iconic when it is shown.
        gtk_window_iconify(window);
        gtk_widget_show(gtkShell.window);
      } else {
        gtk_widget_show(gtkShell.window);
      }
    });
  }

  void Flash() override {
    OnMain([&] { gtk_window_set_urgency_hint(GTK_WINDOW(gtkShell.window), TRUE); });
  }

  void Repaint() override {
    OnMain([&] {
      UpdateLabelColor();
      // A job that starts while the pointer rests on a panel must not keep the pointer cursor.
      if (FoldersLocked(appState)) TrackPanelHover(-1, -1);
      gtk_widget_queue_draw(gtkShell.window);
    });
  }

  uint32_t GrayTextColor() override {
    uint32_t color = 0x6D6D6D;
    OnMain([&] {
      GtkStyleContext* style = gtk_widget_get_style_context(gtkShell.controls[CONTROL_HELP_BUTTON]);
      GdkRGBA rgba;
      gtk_style_context_save(style);
      gtk_style_context_set_state(style, GTK_STATE_FLAG_INSENSITIVE);
      gtk_style_context_get_color(style, GTK_STATE_FLAG_INSENSITIVE, &rgba);
      gtk_style_context_restore(style);
      color = ColorRefFromRgb(rgba.red, rgba.green, rgba.blue);
    });
    return color;
  }

  void ShowMessage(const std::string& text) override {
    OnMain([&] { RunMessageDialog(GTK_WINDOW(gtkShell.window), text, 0); });
  }

  void ShowFailures(const FailureReport& report) override {
    ShowMessage(FailureMessage(report, appState.sourceFolder, appState.targetFolder,
                               appState.record.Written()));
  }

  int AskYesNo(const std::string& text) override {
    int yes = 0;
    OnMain([&] { yes = RunMessageDialog(GTK_WINDOW(gtkShell.window), text, 1); });
    return yes;
  }

  void PumpRequests() override {
    if (displayGone_.load()) return;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }

  void Destroy() override {
    OnMain([&] {
      if (gtkShell.window) gtk_widget_destroy(gtkShell.window);
      gtkShell.window = nullptr;
      gtk_main_quit();
    });
  }

  void EndProcess(int status) override {
    std::fflush(nullptr);
    std::_Exit(status);
  }

 private:
  // A source on the default context rather than g_main_context_invoke: invoke runs the call on
  // the calling thread whenever the main thread is not inside its loop at that moment.
  void OnMain(const std::function<void()>& work) {
    if (std::this_thread::get_id() == mainThread_) {
      work();
      return;
    }
    // Nobody will carry it out: the worker goes on without it.
    if (displayGone_.load()) return;
    Request request;
    request.work = work;
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, RunRequest, &request, nullptr);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    std::unique_lock<std::mutex> lock(request.mutex);
    while (!request.done.wait_for(lock, std::chrono::milliseconds(20),
                                  [&] { return request.finished; })) {
      // The display went away with the request queued: it never runs, and the process ends
      // without returning to the main loop.
      if (displayGone_.load()) return;
    }
  }

  std::thread::id mainThread_;

 public:
  std::atomic<bool> displayGone_{false};
};

GtkView* TheView() {
  static GtkView view;
  return &view;
}

}  // namespace

View* CreateGtkView() {
  return TheView();
}

void ForgetTheDisplay() {
  TheView()->displayGone_.store(true);
}
