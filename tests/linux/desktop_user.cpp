/*
 * Lets a test drive GTK windows as a player would, on X11 or on a weston Wayland session. Emission
 * hooks on "map-event" and "unmap-event" mark when the server has really put a toplevel on screen,
 * and shownWindow looks for that mark. Input goes through xdotool at screen places taken from GDK
 * on X11, or from weston-debug's scene graph on Wayland. Environment variables choose the display
 * server; a Wayland run missing its session variables skips every test, and a complete one sends
 * input to the compositor's X display. WindowManager runs openbox for a test, and UserScript's
 * timer calls its tick every 10 ms, even inside nested loops.
 */
#include "desktop_user.h"

#include "message_dialog.h"
#include "title_bar.h"

// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
// clang-format on

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "poll_until.h"

namespace velunara::test_support {

namespace {

// The Xlib connection behind the window's GDK display, so it holds only for the X11 backend.
Display* xDisplay(GtkWindow* window) {
  return GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
}

// The X id of the window's GDK surface, so the window must already have a surface.
Window xWindow(GtkWindow* window) {
  return GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window)));
}

// GTK calls a window mapped as soon as it asks the X server to map it; input
// can go to it only once the server has done so (MapNotify).
constexpr const char* kOnScreen = "velunara-test-on-screen";

// Serves both hooks: the hook data is 1 for "map-event" and null for "unmap-event", so the mark is
// set once the server maps the window and cleared once it unmaps it. Returning TRUE keeps the hook
// installed.
gboolean onMapEvent(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                    gpointer onScreen) {
  g_object_set_data(G_OBJECT(g_value_get_object(&values[0])), kOnScreen, onScreen);
  return TRUE;
}

void watchMapping() {
  // The static's initializer runs once, so however many scripts are made, each hook is added only
  // once.
  static const bool watching = [] {
    g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, onMapEvent,
                               GINT_TO_POINTER(1), nullptr);
    g_signal_add_emission_hook(g_signal_lookup("unmap-event", GTK_TYPE_WIDGET), 0, onMapEvent,
                               nullptr, nullptr);
    return true;
  }();
  (void)watching;
}

}  // namespace

namespace {

// An unset variable reads as empty, so callers cannot tell it from one set to an empty value.
std::string variable(const char* name) {
  const char* const value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

bool onWayland() { return variable("VELUNARA_TEST_DISPLAY_SERVER") == "wayland"; }

// Empty when all four session variables are set; otherwise a message naming the first missing one,
// e.g. with only the display set it names VELUNARA_WAYLAND_RUNTIME_DIR.
std::string waylandMissing() {
  for (const char* name : {"VELUNARA_WAYLAND_DISPLAY", "VELUNARA_WAYLAND_RUNTIME_DIR",
                           "VELUNARA_WAYLAND_BUS", "VELUNARA_WAYLAND_INPUT"}) {
    if (variable(name).empty()) {
      return std::string("no Wayland session: ") + name +
             " is not set (scripts/test starts one, start_weston in scripts/lib/session)";
    }
  }
  return {};
}

namespace {

// In a Wayland run, this process's input goes to the compositor's X display.
// Before any test runs.
const bool inputDisplaySet = [] {
  // Runs during static initialization, before any test opens a display, so xdotool and
  // XOpenDisplay later reach the compositor's X display.
  if (onWayland() && waylandMissing().empty()) {
    ::setenv("DISPLAY", variable("VELUNARA_WAYLAND_INPUT").c_str(), 1);
  }
  return true;
}();

class WaylandSession : public ::testing::Environment {
 public:
  void SetUp() override {
    // GTEST_SKIP in a global environment's SetUp skips every test of the run, with the message
    // naming the missing variable.
    if (onWayland() && !waylandMissing().empty()) GTEST_SKIP() << waylandMissing();
  }
};

// GoogleTest owns the environment; the pointer is kept only so the registration happens at static
// initialization.
const auto* const waylandSession = ::testing::AddGlobalTestEnvironment(new WaylandSession);

}  // namespace

// The four variables that make a GTK program a client of the test compositor; becomeWaylandClient
// puts them into this process.
std::map<std::string, std::string> waylandClientEnvironment() {
  return {{"GDK_BACKEND", "wayland"},
          {"WAYLAND_DISPLAY", variable("VELUNARA_WAYLAND_DISPLAY")},
          {"XDG_RUNTIME_DIR", variable("VELUNARA_WAYLAND_RUNTIME_DIR")},
          // The session bus whose activation environment names the display,
          // for the portal WebKit's sandbox starts.
          {"DBUS_SESSION_BUS_ADDRESS", variable("VELUNARA_WAYLAND_BUS")}};
}

void becomeWaylandClient() {
  for (const auto& [name, value] : waylandClientEnvironment()) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
}

// Returns nothing when weston-debug cannot run, or when no view matches both the pid and the exact
// title.
std::optional<std::pair<int, int>> surfacePlace(long pid, std::string_view title) {
  gchar** environment = g_get_environ();
  environment = g_environ_setenv(environment, "WAYLAND_DISPLAY",
                                 variable("VELUNARA_WAYLAND_DISPLAY").c_str(), TRUE);
  environment = g_environ_setenv(environment, "XDG_RUNTIME_DIR",
                                 variable("VELUNARA_WAYLAND_RUNTIME_DIR").c_str(), TRUE);
  const char* argv[] = {"weston-debug", "scene-graph", nullptr};
  gchar* output = nullptr;
  const bool ran =
      g_spawn_sync(nullptr, const_cast<char**>(argv), environment,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                   nullptr, nullptr, &output, nullptr, nullptr, nullptr);
  g_strfreev(environment);
  std::optional<std::pair<int, int>> place;
  if (ran && output != nullptr) {
    // View N (role xdg_toplevel, PID <pid>, …, top-level window '<title>' of <app>, …):
    //         position: (<x>, <y>) -> (<x>, <y>)
    std::istringstream lines(output);
    // Each view's header line sets ours, and the first position line after a matching header
    // clears it, so only that first position counts; a later matching view overwrites place.
    bool ours = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("View ") != std::string::npos) {
        ours = line.find("PID " + std::to_string(pid) + ",") != std::string::npos &&
               line.find("top-level window '" + std::string(title) + "'") != std::string::npos;
      } else if (ours && line.find("position: (") != std::string::npos) {
        double x = 0;
        double y = 0;
        // Positions may be fractional and are rounded, e.g. 12.5 becomes 13.
        if (std::sscanf(line.c_str() + line.find('(') + 1, "%lf, %lf", &x, &y) == 2) {
          place.emplace(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        }
        ours = false;
      }
    }
  }
  g_free(output);
  return place;
}

UserScript::UserScript() {
  watchMapping();
  // The source runs until the destructor removes it, so the script must stay alive while the loop
  // runs.
  timer_ = g_timeout_add(
      10,
      [](gpointer self) {
        static_cast<UserScript*>(self)->tick();
        return gboolean{G_SOURCE_CONTINUE};
      },
      this);
  // A step may open a loop of its own (a message box's); the steps after it
  // run in that loop, so the timer must fire while its callback runs.
  g_source_set_can_recurse(g_main_context_find_source_by_id(nullptr, static_cast<guint>(timer_)),
                           TRUE);
}

// The id came from g_timeout_add in the constructor, so this removes the one source made there.
UserScript::~UserScript() { g_source_remove(static_cast<guint>(timer_)); }

// Needs both GTK's mapped flag and the mark set by the map-event hook; when several such windows
// share the title, the last in GTK's list wins.
GtkWindow* shownWindow(std::string_view title) {
  GtkWindow* found = nullptr;
  GList* const windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* const window = GTK_WINDOW(item->data);
    const char* const caption = gtk_window_get_title(window);
    const bool onScreen = gtk_widget_get_mapped(GTK_WIDGET(window)) &&
                          g_object_get_data(G_OBJECT(window), kOnScreen) != nullptr;
    if (caption != nullptr && caption == title && onScreen) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

// Every window is referenced before any is destroyed, so destroying one, which may take others
// with it, leaves no dangling pointer in the list; the list drops the references at the end.
void closeAllWindows() {
  GList* const windows = gtk_window_list_toplevels();
  g_list_foreach(
      windows, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
  for (GList* item = windows; item != nullptr; item = item->next) {
    gtk_widget_destroy(GTK_WIDGET(item->data));
  }
  g_list_free_full(windows, g_object_unref);
}

namespace {

// What a window manager sends when its close box is clicked.
void requestClose(Display* display, Window window) {
  // data.l[0] names the protocol asked for, data.l[1] the timestamp.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // Sent straight to the client window with no event mask, so it reaches the window's owner;
  // XFlush pushes it out, as nothing else may flush this connection.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

// A close click that weston swallowed while it handed the keyboard over is
// made again, as a player would click again: while the window stays on
// screen, every 700 ms, three times at most.
struct CloseAgain {
  GWeakRef window;
  int left = 3;
};

// Clicks again only while the window lives, is mapped, has a close button and tries remain;
// otherwise frees the record and ends the timer. With left at 3, the clicks come at 700, 1400 and
// 2100 ms, and the fourth firing removes the source.
gboolean clickCloseAgain(gpointer data) {
  auto* const again = static_cast<CloseAgain*>(data);
  bool clicked = false;
  // The weak reference gives null once the window is destroyed, which ends the retries; the strong
  // reference it gives is dropped below.
  if (auto* const window = static_cast<GtkWidget*>(g_weak_ref_get(&again->window))) {
    if (gtk_widget_get_mapped(window) && again->left-- > 0) {
      if (GtkWidget* const close = closeButton(GTK_WINDOW(window))) {
        clickOn(close);
        clicked = true;
      }
    }
    g_object_unref(window);
  }
  if (clicked) return G_SOURCE_CONTINUE;
  g_weak_ref_clear(&again->window);
  delete again;
  return G_SOURCE_REMOVE;
}

}  // namespace

// On X11 the window manager's message; on Wayland a real click on GTK's own close button,
// repeated; a dialog without one gets Escape.
void pressCloseBox(GtkWindow* window) {
  if (!onWayland()) {
    requestClose(xDisplay(window), xWindow(window));
  } else if (GtkWidget* const close = closeButton(window)) {
    // No window manager there: the close button of the title bar GTK draws.
    clickOn(close);
    auto* const again = new CloseAgain;
    g_weak_ref_init(&again->window, window);
    g_timeout_add(700, clickCloseAgain, again);
  } else if (GTK_IS_DIALOG(window)) {
    // GTK draws a message box no title bar there: the player closes it with
    // Escape, as GTK's dialogs take it.
    focusWindow(window);
    pressKey("Escape");
  } else {
    ADD_FAILURE() << "the window \"" << gtk_window_get_title(window) << "\" has no close button";
  }
}

// Opens its own connection, for a window of another program such as one xWindowOf found; the
// assertion returns early when no display opens.
void pressCloseBox(unsigned long xWindow) {
  Display* const display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  requestClose(display, xWindow);
  XCloseDisplay(display);
}

// The window's top-left in root coordinates as "x,y"; empty when no display opens.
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
    bytes.assign(reinterpret_cast<const char*>(value), size);
  }
  if (value != nullptr) XFree(value);
  return bytes;
}

}  // namespace

namespace {

// The window found under `parent`, at any depth: a window manager puts each
// program's window into a frame of its own.
Window findWindow(Display* display, Window parent, long pid, std::string_view title) {
  Window root = 0;
  Window above = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, parent, &root, &above, &children, &count) != 0) {
    // Depth first: a viewable child whose pid and name match is taken, otherwise its subtree is
    // searched; the first match ends the loop.
    for (unsigned int at = 0; at < count && found == 0; ++at) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[at], &attributes) == 0 ||
          attributes.map_state != IsViewable) {
        continue;
      }
      const std::string owner = property(display, children[at], "_NET_WM_PID", 1);
      long ownerPid = 0;
      // A 32-bit item comes back as one long, so a property of any other size leaves the pid at 0.
      if (owner.size() == sizeof(long)) std::memcpy(&ownerPid, owner.data(), sizeof(long));
      // The name is compared byte for byte with the title, reading up to 1024 items.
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

// 0 when no display opens or no viewable window matches.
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

WindowManager::WindowManager() {
  const char* argv[] = {"openbox", "--sm-disable", nullptr};
  GError* error = nullptr;
  // The child is not reaped, so the destructor's waitpid can collect it; the destructor skips a
  // pid of 0.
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
  // Waits up to 10 s for the manager to set its check property on the root.
  if (display == nullptr ||
      !pollUntil(std::chrono::seconds(10), [&] { return windowManagerRuns(display); })) {
    ADD_FAILURE() << "the window manager did not take the screen";
  }
  if (display != nullptr) XCloseDisplay(display);
}

WindowManager::~WindowManager() {
  if (pid_ == 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  // The screen is without one again before the next test starts.
  Display* const display = XOpenDisplay(nullptr);
  if (display != nullptr) {
    // Waits for the property to go, so the next test does not meet a manager that is still
    // leaving.
    pollUntil(std::chrono::seconds(10), [&] { return !windowManagerRuns(display); });
    XCloseDisplay(display);
  }
}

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
  // A nonzero exit or a signal fails the test without stopping it.
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << "xdotool " << arguments.front();
  // Sends out any requests GDK still holds, after xdotool's input went to the server.
  if (GdkDisplay* const display = gdk_display_get_default()) gdk_display_flush(display);
}

void focusWindow(GtkWindow* window) {
  if (!onWayland()) {
    // --sync waits until the window has the focus.
    xdotool({"windowfocus", "--sync", std::to_string(xWindow(window))});
    return;
  }
  // The compositor gives the keyboard to the window clicked: a click into
  // the client area's top-left corner, where no control of any window lies.
  GtkWidget* const client = gtk_bin_get_child(GTK_BIN(window));
  // One pixel in from each edge: across is 1/width, e.g. 1/400 of a client 400 pixels wide gives x
  // = 1.
  clickOn(client, 1.0 / std::max(gtk_widget_get_allocated_width(client), 1),
          1.0 / std::max(gtk_widget_get_allocated_height(client), 1));
}

void pressKey(std::string_view key) { xdotool({"key", std::string(key)}); }

void clickOn(GtkWidget* widget, double across, double down, int button) {
  GtkWidget* const toplevel = gtk_widget_get_toplevel(widget);
  int x = 0;
  int y = 0;
  // across and down are fractions of the widget's size, truncated, e.g. 0.5 of 31 pixels gives 15.
  gtk_widget_translate_coordinates(
      widget, toplevel, static_cast<int>(gtk_widget_get_allocated_width(widget) * across),
      static_cast<int>(gtk_widget_get_allocated_height(widget) * down), &x, &y);
  const auto [left, top] = surfaceOnScreen(GTK_WINDOW(toplevel));
  // The surface's place on screen plus the point within the toplevel gives the pointer's target.
  xdotool({"mousemove", std::to_string(left + x), std::to_string(top + y), "click",
           std::to_string(button)});
}

std::pair<int, int> surfaceOnScreen(GtkWindow* window) {
  if (onWayland()) {
    // GDK knows nothing of it there: where the compositor says.
    const auto place = surfacePlace(::getpid(), gtk_window_get_title(window));
    EXPECT_TRUE(place) << "weston does not show \"" << gtk_window_get_title(window) << "\"";
    // An unfound window fails the expectation and gives 0,0.
    return place.value_or(std::pair{0, 0});
  }
  int left = 0;
  int top = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &left, &top);
  return {left, top};
}

std::vector<std::string> titleButtons(GtkWindow* window) {
  std::vector<std::string> kinds;
  for (const auto& [kind, button] : titleButtonsOf(window)) kinds.push_back(kind);
  return kinds;
}

GtkWidget* closeButton(GtkWindow* window) {
  for (const auto& [kind, button] : titleButtonsOf(window)) {
    if (kind == "close") return button;
  }
  return nullptr;
}

void dismiss(GtkWindow* dialog) {
  const std::vector<GtkButton*> buttons = shownButtons(dialog);
  if (buttons.empty()) {
    ADD_FAILURE() << "the dialog has no button";
    return;
  }
  // Clicks the first shown button, whatever its label.
  gtk_button_clicked(buttons.front());
}

std::string pageUri(const std::filesystem::path& path) {
  char* const uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri != nullptr ? std::string("velunara-") + uri : "";
  g_free(uri);
  return text;
}

// Between checks it runs one pass of the default main context without blocking, then sleeps 1 ms,
// so GTK keeps handling events while the test waits.
bool waitFor(const std::function<bool()>& done, double seconds) {
  return pollUntil(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds)),
                   done, [] {
                     g_main_context_iteration(nullptr, FALSE);
                     g_usleep(1000);
                   });
}

long offeredFunctions(GtkWindow* window) {
  Display* const display = xDisplay(window);
  const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // Stays -1 when the window has no Motif hints or they give no functions.
  long functions = -1;
  if (XGetWindowProperty(display, xWindow(window), hints, 0, 5, False, AnyPropertyType, &type,
                         &format, &count, &left, &data) == Success &&
      data != nullptr) {
    const auto* const values = reinterpret_cast<const unsigned long*>(data);
    constexpr unsigned long kFunctionsGiven = 1;
    // Flags come first and functions second; Xlib hands 32-bit items as unsigned longs, and bit 1
    // of the flags says the functions are given.
    if (format == 32 && count >= 2 && (values[0] & kFunctionsGiven) != 0) {
      functions = static_cast<long>(values[1]);
    }
    XFree(data);
  }
  return functions;
}

}  // namespace velunara::test_support
