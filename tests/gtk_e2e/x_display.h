#pragma once
// A private Xvfb for one test and what the tests ask of it: find a process's windows, read their
// titles, hints and pixels, and type or click into them (keys and clicks through xdotool).
#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class XDisplay {
 public:
  // Starts Xvfb with a 1024 x 768 screen; ok() is false when it could not be started.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }

  // Mapped top-level windows of the process, in stacking order (bottom first).
  std::vector<Window> WindowsOf(pid_t pid);
  // The first mapped window of the process with this title; 0 when there is none.
  Window FindWindow(pid_t pid, const std::string& title, bool dialog);
  // Polls until FindWindow finds one or the deadline (seconds) passes.
  Window WaitForWindow(pid_t pid, const std::string& title, bool dialog, double seconds = 20);

  std::string Title(Window window);
  bool IsDialog(Window window);
  bool IsMapped(Window window);
  // Position on the screen and size of the window's client area.
  void Geometry(Window window, int& x, int& y, int& width, int& height);
  bool HasUrgencyHint(Window window);
  bool AsksIconic(Window window);
  // Minimum and maximum size hints; 0 when the window sets none.
  void SizeHints(Window window, int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);

  // True once the window has asked the (absent) window manager to iconify it while mapped.
  bool AskedToIconify(Window window);

  // The sizes ("16x16", ...) of the icons the window offers to the desktop, in order.
  std::vector<std::string> IconSizes(Window window);

  // Asks the window to close, as a window manager's close button does.
  void RequestClose(Window window);
  // Closes the connection of the client that owns the window, as a display that goes away does.
  void KillClient(Window window);

  // Gives the window the keyboard focus, then types the keys (xdotool names, blank-separated,
  // e.g. "alt+p" or "Tab space").
  void Key(Window window, const std::string& keys);
  // Gives the window the keyboard focus, then types the text character by character.
  void Type(Window window, const std::string& text);
  void Click(Window window, int x, int y);
  void MoveMouse(Window window, int x, int y);

  // The text now held as the primary selection; empty when nobody holds it.
  std::string PrimaryText();
  // The name of the cursor now shown on the screen ("" for an unnamed one).
  std::string CursorName();
  // Takes the primary selection away from whoever holds it.
  void ClearPrimary();

  // The darkest and the lightest channel value in a client rectangle (0 black .. 255 white).
  int Darkest(Window window, int x, int y, int width, int height);
  int Lightest(Window window, int x, int y, int width, int height);
  // Whether any pixel in the client rectangle is clearly blue (a checked box's fill).
  bool HasBluePixel(Window window, int x, int y, int width, int height);
  // The pixel as 0xRRGGBB.
  unsigned long Pixel(Window window, int x, int y);

  // Polls the condition every 20 ms until it holds or the deadline passes.
  static bool WaitUntil(const std::function<bool()>& condition, double seconds = 20);

 private:
  int RunXdotool(const std::vector<std::string>& arguments);
  bool ChannelRange(Window window, int x, int y, int width, int height, int& darkest,
                    int& lightest);
  Atom Intern(const char* name);

  std::vector<Window> iconifyRequests_;
  pid_t server_ = -1;
  Display* display_ = nullptr;
  std::string name_;
};
