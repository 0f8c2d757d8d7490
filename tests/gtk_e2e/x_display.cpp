/*
 * Runs a private Xvfb server and a test connection to it, then answers questions about a process's
 * windows through Xlib properties, hints and images. Input goes another way: keys, typing and
 * pointer moves are handed to short-lived xdotool processes, pointed at the same server through
 * name_. The constructor must have left display_ open (ok()) before any other call.
 * iconifyRequests_ is filled by AskedToIconify and kept across calls, because the events it
 * records are consumed when read.
 */
#include "gtk_e2e/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Forks; the parent gets the child's pid back at once. The child points DISPLAY at the given
// server, sends stdin and stdout to /dev/null, keeps stderr only when keepFd is 2, and exits with
// 127 if the program cannot be run.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& display, int keepFd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  if (keepFd != 2) dup2(null, 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Windows come and go while a test looks at them; a query about a vanished one just fails.
int IgnoreXError(Display*, XErrorEvent*) {
  // Returning here stops Xlib's default handler from ending the whole test process on such an
  // error.
  return 0;
}

}  // namespace

XDisplay::XDisplay() {
  int pipeFds[2];
  // On failure server_ stays -1 and display_ stays null, so ok() reports false.
  if (pipe(pipeFds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    // Xvfb is killed if the test process dies, so no server outlives a crashed test.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(pipeFds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(pipeFds[1]);
    // -displayfd makes Xvfb choose a free display and write its number, then a newline, to the
    // pipe; -noreset keeps the server as it is when its last client goes.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  std::string number;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  // An empty number means Xvfb never wrote one: the exec failed or the server died, and the pipe
  // closed.
  if (number.empty()) return;
  name_ = ":" + number;
  // Installed before the connection opens, so no error on this connection reaches the default
  // handler.
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(name_.c_str());
  // Iconify requests go to the root window for a window manager; listening there sees them.
  if (display_) XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
}

// The connection closes before the server is told to stop; waitpid then reaps it.
XDisplay::~XDisplay() {
  if (display_) XCloseDisplay(display_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

Atom XDisplay::Intern(const char* name) {
  return XInternAtom(display_, name, False);
}

// The condition is checked before the deadline, so even a zero-second wait evaluates it once.
bool XDisplay::WaitUntil(const std::function<bool()>& condition, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Reads a single 32-bit CARDINAL, which Xlib returns as a long; any other type, count or format
// yields fallback.
static long CardinalProperty(Display* display, Window window, Atom property, long fallback) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  long value = fallback;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    value = *reinterpret_cast<long*>(data);
  }
  if (data) XFree(data);
  return value;
}

// With no window manager, each client top-level is a direct child of the root; XQueryTree lists
// them bottom first.
std::vector<Window> XDisplay::WindowsOf(pid_t pid) {
  std::vector<Window> result;
  Window root, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
    return result;
  }
  const Atom pidAtom = Intern("_NET_WM_PID");
  for (unsigned int i = 0; i < count; ++i) {
    // The fallback -1 keeps windows without _NET_WM_PID from matching a real pid.
    if (CardinalProperty(display_, children[i], pidAtom, -1) == pid && IsMapped(children[i])) {
      result.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return result;
}

Window XDisplay::FindWindow(pid_t pid, const std::string& title, bool dialog) {
  for (Window window : WindowsOf(pid)) {
    if (Title(window) == title && IsDialog(window) == dialog) return window;
  }
  return 0;
}

Window XDisplay::WaitForWindow(pid_t pid, const std::string& title, bool dialog, double seconds) {
  Window found = 0;
  // The lambda stores each result, so found holds the window of the successful poll, or 0 on
  // timeout.
  WaitUntil([&] { return (found = FindWindow(pid, title, dialog)) != 0; }, seconds);
  return found;
}

std::string XDisplay::Title(Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // Only a UTF8_STRING _NET_WM_NAME is read, up to 1024 32-bit units; a window with only a legacy
  // WM_NAME gets "".
  if (XGetWindowProperty(display_, window, Intern("_NET_WM_NAME"), 0, 1024, False,
                         Intern("UTF8_STRING"), &type, &format, &count, &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return title;
}

bool XDisplay::IsDialog(Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool dialog = false;
  // A window counts as a dialog when any of its first 16 declared types is the dialog type.
  if (XGetWindowProperty(display_, window, Intern("_NET_WM_WINDOW_TYPE"), 0, 16, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data) {
    const Atom* types = reinterpret_cast<Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      if (types[i] == Intern("_NET_WM_WINDOW_TYPE_DIALOG")) dialog = true;
    }
  }
  if (data) XFree(data);
  return dialog;
}

bool XDisplay::IsMapped(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return false;
  // IsViewable needs the window and all its ancestors mapped; a withdrawn or unmapped window gives
  // false.
  return attributes.map_state == IsViewable;
}

void XDisplay::Geometry(Window window, int& x, int& y, int& width, int& height) {
  XWindowAttributes attributes;
  x = y = width = height = -1;
  if (!XGetWindowAttributes(display_, window, &attributes)) return;
  Window child;
  // Translating the client origin (0,0) to the root gives the on-screen position; on failure all
  // four stay -1.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  width = attributes.width;
  height = attributes.height;
}

bool XDisplay::HasUrgencyHint(Window window) {
  XWMHints* hints = XGetWMHints(display_, window);
  if (!hints) return false;
  const bool urgent = (hints->flags & XUrgencyHint) != 0;
  XFree(hints);
  return urgent;
}

bool XDisplay::AsksIconic(Window window) {
  XWMHints* hints = XGetWMHints(display_, window);
  if (!hints) return false;
  const bool iconic = (hints->flags & StateHint) && hints->initial_state == IconicState;
  XFree(hints);
  return iconic;
}

void XDisplay::SizeHints(Window window, int& minWidth, int& minHeight, int& maxWidth,
                         int& maxHeight) {
  XSizeHints hints;
  long supplied = 0;
  minWidth = minHeight = maxWidth = maxHeight = 0;
  // Without normal hints all four stay 0; a bound the window does not set also stays 0.
  if (!XGetWMNormalHints(display_, window, &hints, &supplied)) return;
  if (hints.flags & PMinSize) {
    minWidth = hints.min_width;
    minHeight = hints.min_height;
  }
  if (hints.flags & PMaxSize) {
    maxWidth = hints.max_width;
    maxHeight = hints.max_height;
  }
}

// An iconify request arrives as a WM_CHANGE_STATE client message with IconicState on the root,
// seen thanks to the root input selection made in the constructor. Every pending client message is
// drained here, so matches are kept in iconifyRequests_; a later call for another window still
// finds an earlier request.
bool XDisplay::AskedToIconify(Window window) {
  XEvent event;
  const Atom changeState = Intern("WM_CHANGE_STATE");
  while (XCheckTypedEvent(display_, ClientMessage, &event)) {
    if (event.xclient.message_type == changeState && event.xclient.data.l[0] == IconicState) {
      iconifyRequests_.push_back(event.xclient.window);
    }
  }
  for (Window asked : iconifyRequests_) {
    if (asked == window) return true;
  }
  return false;
}

std::vector<std::string> XDisplay::IconSizes(Window window) {
  std::vector<std::string> sizes;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display_, window, Intern("_NET_WM_ICON"), 0, 1 << 20, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Width, height, then width * height pixels, for each icon.
    const long* values = reinterpret_cast<long*>(data);
    // Each icon takes 2 + width * height values: a 16x16 icon takes 258, so the next icon's width
    // is at index 258. A non-positive size ends the walk, since it could not advance i.
    for (unsigned long i = 0; i + 1 < count;) {
      const long width = values[i], height = values[i + 1];
      sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
      if (width <= 0 || height <= 0) break;
      i += 2 + static_cast<unsigned long>(width * height);
    }
  }
  if (data) XFree(data);
  return sizes;
}

void XDisplay::KillClient(Window window) {
  // XSync waits until the server has carried out the kill.
  XKillClient(display_, window);
  XSync(display_, False);
}

void XDisplay::RequestClose(Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Intern("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // Xlib sends the WM_DELETE_WINDOW protocol message to the window itself, as a window manager
  // does; XFlush sends it without waiting for any answer.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

int XDisplay::RunXdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // Blocks until xdotool exits; its stderr goes to /dev/null. A run ended by a signal returns -1.
  const pid_t pid = Spawn(command, name_, -1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void XDisplay::Key(Window window, const std::string& keys) {
  std::vector<std::string> arguments = {"windowfocus", "--sync", std::to_string(window), "key",
                                        "--clearmodifiers"};
  size_t start = 0;
  while (start < keys.size()) {
    size_t end = keys.find(' ', start);
    if (end == std::string::npos) end = keys.size();
    // Blank-separated names become separate arguments; empty pieces from repeated blanks are
    // skipped, so "Tab  space" gives "Tab" and "space".
    if (end > start) arguments.push_back(keys.substr(start, end - start));
    start = end + 1;
  }
  RunXdotool(arguments);
}

void XDisplay::Type(Window window, const std::string& text) {
  // xdotool waits 5 ms between characters.
  RunXdotool({"windowfocus", "--sync", std::to_string(window), "type", "--delay", "5", text});
}

void XDisplay::Click(Window window, int x, int y) {
  // A synced move to where the pointer already is waits in vain: move, then click.
  MoveMouse(window, x, y);
  // Clicks the left button wherever MoveMouse left the pointer.
  RunXdotool({"click", "1"});
}

void XDisplay::MoveMouse(Window window, int x, int y) {
  // Two steps, as a hand moves: a single jump right after the window appeared can go unseen.
  // Each step really moves, so --sync never waits for a move that is not needed.
  int rootX = 0, rootY = 0, unusedX, unusedY;
  unsigned int mask;
  Window root, child;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &unusedX,
                &unusedY, &mask);
  int left, top, width, height;
  Geometry(window, left, top, width, height);
  // The first step goes one pixel right of the target, or one pixel left when the pointer is
  // already there. With the window at left 390 and x 10, a pointer at root x 401 (and the target
  // row) makes the first step x 9, then x 10.
  const int first = rootX == left + x + 1 && rootY == top + y ? -1 : 1;
  for (int step : {first, 0}) {
    RunXdotool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x + step),
                std::to_string(y)});
  }
}

std::string XDisplay::CursorName() {
  XFixesCursorImage* image = XFixesGetCursorImage(display_);
  if (!image) return std::string();
  // XFixes gives a null name for an unnamed cursor; that becomes "".
  const std::string name = image->name ? image->name : "";
  XFree(image);
  return name;
}

void XDisplay::ClearPrimary() {
  // Setting the owner to None removes the current owner of the primary selection.
  XSetSelectionOwner(display_, XA_PRIMARY, None, CurrentTime);
  XFlush(display_);
}

std::string XDisplay::PrimaryText() {
  // A 1x1 window that is never mapped serves only as the requestor that receives the converted
  // text.
  const Window requestor =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  const Atom property = Intern("PLIVEX_TEST_SELECTION");
  XConvertSelection(display_, XA_PRIMARY, Intern("UTF8_STRING"), property, requestor, CurrentTime);
  XFlush(display_);
  std::string text;
  bool answered = false;
  WaitUntil(
      [&] {
        XEvent event;
        while (XCheckTypedWindowEvent(display_, requestor, SelectionNotify, &event)) {
          answered = true;
          // A None property means no owner or a refused conversion; text stays empty.
          if (event.xselection.property == None) return true;
          Atom type;
          int format;
          unsigned long count, after;
          unsigned char* data = nullptr;
          // Passing True deletes the property once read; reads stop at 65536 32-bit units.
          if (XGetWindowProperty(display_, requestor, property, 0, 65536, True, AnyPropertyType,
                                 &type, &format, &count, &after, &data) == Success &&
              data) {
            text.assign(reinterpret_cast<char*>(data), count);
          }
          if (data) XFree(data);
        }
        return answered;
      },
      5);
  // When no answer came within 5 seconds the text is empty; the requestor is destroyed either way.
  XDestroyWindow(display_, requestor);
  return text;
}

bool XDisplay::ChannelRange(Window window, int x, int y, int width, int height, int& darkest,
                            int& lightest) {
  XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  darkest = 255;
  lightest = 0;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      // The three 8-bit channels of the 24-bit screen are pooled, so darkest and lightest compare
      // across red, green and blue together.
      for (int shift : {0, 8, 16}) {
        const int value = static_cast<int>((pixel >> shift) & 0xFF);
        if (value < darkest) darkest = value;
        if (value > lightest) lightest = value;
      }
    }
  }
  XDestroyImage(image);
  return true;
}

int XDisplay::Darkest(Window window, int x, int y, int width, int height) {
  int darkest, lightest;
  // -1 stands for an image that could not be read, such as a rectangle outside the window.
  return ChannelRange(window, x, y, width, height, darkest, lightest) ? darkest : -1;
}

int XDisplay::Lightest(Window window, int x, int y, int width, int height) {
  int darkest, lightest;
  return ChannelRange(window, x, y, width, height, darkest, lightest) ? lightest : -1;
}

bool XDisplay::HasBluePixel(Window window, int x, int y, int width, int height) {
  XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool blue = false;
  for (int row = 0; row < height && !blue; ++row) {
    for (int column = 0; column < width && !blue; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      const int b = static_cast<int>(pixel & 0xFF), r = static_cast<int>((pixel >> 16) & 0xFF);
      // Blue when the blue channel exceeds red by more than 80: for 0x2060E0, 224 > 32 + 80. The
      // scan stops at the first such pixel.
      blue = b > r + 80;
    }
  }
  XDestroyImage(image);
  return blue;
}

unsigned long XDisplay::Pixel(Window window, int x, int y) {
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  // 0xFFFFFFFF cannot equal any 24-bit masked pixel, so a comparison such as == 0xA0A0A0 fails
  // when the read fails.
  if (!image) return 0xFFFFFFFF;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}
