// Help loads the help page module, and with it WebKit, the first time it is pressed: the window
// itself starts without WebKit.
#include <dlfcn.h>

#include <string>

#include "shell/exe_path.h"
#include "shell/gtk/help_module_gtk.h"
#include "shell/gtk/main_window_gtk.h"
#include "shell/gtk/program_images.h"

// plivex-help.so beside the window program (a build folder), else in libexec/plivex/ of the
// installed tree.
static RunHelpPageFunction LoadHelpModule(std::string& error) {
  static RunHelpPageFunction run = nullptr;
  if (run != nullptr) return run;
  const std::string folder = GetExeFolder();
  for (const std::string& path :
       {folder + "plivex-help.so", folder + "../libexec/plivex/plivex-help.so"}) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      if (error.empty()) error = dlerror();
      continue;
    }
    run = reinterpret_cast<RunHelpPageFunction>(dlsym(module, "PlivexRunHelpPage"));
    if (run != nullptr) return run;
    error = dlerror();
  }
  return nullptr;
}

void ShowHelpPage(int width, int height) {
  std::string error;
  const RunHelpPageFunction run = LoadHelpModule(error);
  if (run == nullptr) {
    RunMessageDialog(GTK_WINDOW(gtkShell.window),
                     "The help page cannot be shown: its module is missing..."
                     "\r\n\r\n" +
                         error,
                     0);
    return;
  }
  const ProgramBytes page = HelpPageBytes();
  const ProgramBytes logo = LogoPngBytes();
  const HelpModuleBytes bytes = {page.data, page.size, logo.data, logo.size};
  run(GTK_WINDOW(gtkShell.window), width, height, &bytes);
}
