// Real input and window lookups through the X server: xdotool, a window
// manager's close request, and what the X server says of a window.

#include "desktop_user.h"

// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>
// clang-format off
#include "x_window.h"
// clang-format on

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <string>

#include "poll_until.h"

namespace velunara::test_support {

// Builds the ClientMessage a window manager sends when its close box is pressed: WM_PROTOCOLS
// carrying WM_DELETE_WINDOW, in format 32 because the atoms travel in the long slots. With an
// empty event mask, XSendEvent delivers it to the client that created the window. XFlush pushes it
// out before the caller goes on.
void requestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void pressCloseBox(unsigned long xWindow) {
  Display* const display = XOpenDisplay(nullptr);
  // The assertion returns from this function when there is no X display, so no close request is
  // sent.
  ASSERT_NE(display, nullptr);
  requestClose(display, xWindow);
  XCloseDisplay(display);
}

// Translates the window's own origin (0, 0) into root-window coordinates, which gives its top-left
// corner on the screen as "x,y" (for example "120,48"). Without a display the result is the empty
// string.
std::string placeOnScreen(unsigned long xWindow) {
  Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) return {};
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, xWindow, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XCloseDisplay(display);
  return std::to_string(x) + "," + std::to_string(y);
}

namespace {

// A window's property of `count` items at most, as bytes (0 items if unset).
std::string property(Display* display, Window window, const char* name, long count) {
  // XGetWindowProperty returns the property's type, its item size in bits, the item count and the
  // bytes still unread. Offset 0 and length `count` limit how much is read.
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  std::string bytes;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, count, False,
                         AnyPropertyType, &type, &format, &items, &left, &value) == Success &&
      value != nullptr) {
    // Xlib hands 32-bit items as longs.
    const std::size_t size =
        format == 32 ? items * sizeof(long) : items * static_cast<std::size_t>(format / 8);
    // For format 8 or 16 the size is items times bytes per item. For format 32 each item fills a
    // long, so a PID comes back as sizeof(long) bytes, which is what findWindow checks for.
    bytes.assign(reinterpret_cast<const char*>(value), size);
  }
  // Xlib allocates the value buffer, so it is freed with XFree whether or not any bytes were
  // copied.
  if (value != nullptr) XFree(value);
  return bytes;
}

}  // namespace

namespace {

// The window found under `parent`, at any depth: a window manager puts each
// program's window into a frame of its own.
Window findWindow(Display* display, Window parent, long pid, std::string_view title) {
  // A depth-first search of the window tree. The `found == 0` loop condition ends the search at
  // the first match.
  Window root = 0;
  Window above = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, parent, &root, &above, &children, &count) != 0) {
    for (unsigned int at = 0; at < count && found == 0; ++at) {
      XWindowAttributes attributes{};
      // A child that is not viewable is skipped together with everything under it.
      if (XGetWindowAttributes(display, children[at], &attributes) == 0 ||
          attributes.map_state != IsViewable) {
        continue;
      }
      const std::string owner = property(display, children[at], "_NET_WM_PID", 1);
      long ownerPid = 0;
      // A missing or oddly sized _NET_WM_PID leaves ownerPid at 0.
      if (owner.size() == sizeof(long)) std::memcpy(&ownerPid, owner.data(), sizeof(long));
      // The title is compared byte for byte with _NET_WM_NAME. When the PID or the title does not
      // match, the search goes down into the child, where a frame would hold the program's window.
      if (ownerPid == pid && property(display, children[at], "_NET_WM_NAME", 1024) == title) {
        found = children[at];
      } else {
        found = findWindow(display, children[at], pid, title);
      }
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

// Returns 0 when no display can be opened or no window matches.
unsigned long xWindowOf(long pid, std::string_view title) {
  Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  const Window found = findWindow(display, DefaultRootWindow(display), pid, title);
  XCloseDisplay(display);
  return found;
}

namespace {

// Whether a window manager says it manages the screen (the EWMH check window).
bool windowManagerRuns(Display* display) {
  // The property is present with exactly one item only while a window manager has claimed the
  // screen.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                         &type, &format, &count, &left, &value) == Success &&
      count == 1;
  if (value != nullptr) XFree(value);
  return found;
}

}  // namespace

// Keeps openbox's pid in pid_, unreaped, so the destructor can end it and collect it with waitpid.
// The constructor then waits up to 10 seconds for the window manager to take the screen.
WindowManager::WindowManager() {
  const char* argv[] = {"openbox", "--sm-disable", nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(
          nullptr, const_cast<char**>(argv), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                   G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, &pid_, &error)) {
    ADD_FAILURE() << "the window manager did not start: " << error->message;
    g_error_free(error);
    return;
  }
  Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr ||
      !pollUntil(std::chrono::seconds(10), [&] { return windowManagerRuns(display); })) {
    ADD_FAILURE() << "the window manager did not take the screen";
  }
  if (display != nullptr) XCloseDisplay(display);
}

WindowManager::~WindowManager() {
  // Returning early on 0 keeps kill from signalling the whole process group.
  if (pid_ == 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  // The screen is without one again before the next test starts.
  Display* const display = XOpenDisplay(nullptr);
  if (display != nullptr) {
    // Waits up to 10 seconds for the check property to disappear.
    pollUntil(std::chrono::seconds(10), [&] { return !windowManagerRuns(display); });
    XCloseDisplay(display);
  }
}

// The argv entries point into `arguments`, which outlives the synchronous run. xdotool's output
// goes to this process's own stdout.
void xdotool(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>("xdotool")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                    nullptr, &status, &error)) {
    ADD_FAILURE() << "xdotool did not run: " << error->message;
    g_error_free(error);
    return;
  }
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "xdotool " << arguments.front();
  // Also flushes the default GDK display, when one is open, so this process's pending X requests
  // are sent.
  if (GdkDisplay* const display = gdk_display_get_default()) gdk_display_flush(display);
}

// `key` is an xdotool key name such as "Return".
void pressKey(std::string_view key) { xdotool({"key", std::string(key)}); }

// Reads _MOTIF_WM_HINTS, whose first item holds flags and whose second holds the allowed
// functions. Returns -1 when the property is absent, too short, or its flags do not set bit 1
// (functions given).
long offeredFunctions(GtkWindow* window) {
  Display* const display = xDisplay(window);
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  long functions = -1;
  if (XGetWindowProperty(display, xWindow(window), hints, 0, 5, False, AnyPropertyType, &type,
                         &format, &count, &left, &data) == Success &&
      data != nullptr) {
    const auto* const values = reinterpret_cast<const unsigned long*>(data);
    constexpr unsigned long kFunctionsGiven = 1;
    if (format == 32 && count >= 2 && (values[0] & kFunctionsGiven) != 0) {
      functions = static_cast<long>(values[1]);
    }
    XFree(data);
  }
  return functions;
}

}  // namespace velunara::test_support
