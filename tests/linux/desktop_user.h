#pragma once
// Driving GTK windows in this process as a user would: the user's script
// (user_script.h) runs from a GLib timer, and input is real keyboard and
// mouse input through the X server (xdotool).

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "find_widget.h"
#include "user_script.h"

namespace velunara::test_support {

// Each concern in its own file: the Wayland session (wayland_session.cpp),
// GTK windows (gtk_windows.cpp), input and lookups through X (x_input.cpp),
// the user's script and waiting (script_timer.cpp).

// Whether the windows run on Wayland in this run (VELUNARA_TEST_DISPLAY_SERVER
// is "wayland"): in the weston that start_weston in scripts/lib/session
// started, whose X display (VELUNARA_WAYLAND_INPUT) becomes this process's
// DISPLAY, so xdotool's input reaches them through the compositor. Else on
// X11, the display DISPLAY names.
bool onWayland();
// On Wayland, why the run cannot be made (no weston session given), or "".
std::string waylandMissing();

// The exit status of a test program that cannot run its cases, which CTest
// takes for a skip (SKIP_RETURN_CODE in tests/CMakeLists.txt).
inline constexpr int kSkipReturnCode = 77;
// Takes GoogleTest's flags and, on a Wayland run, points this process's
// input at the compositor. Returns the status the program ends with instead
// of running its cases (kSkipReturnCode: a Wayland run without weston, said
// why), or nothing.
std::optional<int> prepareTestRun(int& argc, char** argv);
// What makes a GTK program a client of that weston alone, as in a session
// without Xwayland: GDK's backend, the display, the runtime folder and the
// session bus.
std::map<std::string, std::string> waylandClientEnvironment();
// Makes GTK in this process such a client; before GTK starts.
void becomeWaylandClient();
// Where weston has put the top-left of the surface of the window `title` of
// the program `pid`, as its scene graph says; empty while it does not show.
std::optional<std::pair<int, int>> surfacePlace(long pid, std::string_view title);

// Notes when the X server has put a window on the screen, which
// shownWindow waits for; from the first call on.
void watchMapping();

// The visible toplevel window with this title, or nullptr.
GtkWindow* shownWindow(std::string_view title);
// Closes the window as its close box does: on X11 the window manager's
// request, on Wayland a click on the close button of GTK's title bar.
void pressCloseBox(GtkWindow* window);

// The same for a window of another program, by its X window id.
void pressCloseBox(unsigned long xWindow);

// The shown toplevel window of the program `pid` titled `title`, by its X
// window id (0 when there is none): GTK names each window and its program
// to the X server (_NET_WM_NAME, _NET_WM_PID).
unsigned long xWindowOf(long pid, std::string_view title);

// Where a window of any program is on screen: "x,y" of its top-left
// corner (its content's, not a window manager's frame), in the X server's pixels.
std::string placeOnScreen(unsigned long xWindow);

// A window manager (openbox) on the test display while this lives, for what
// only a managed desktop shows, such as where a window shown again goes.
// Every other test runs with none.
class WindowManager {
 public:
  WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager();

 private:
  GPid pid_ = 0;
};

// Real input through the X server.
void xdotool(const std::vector<std::string>& arguments);
void focusWindow(GtkWindow* window);
void pressKey(std::string_view key);  // xdotool's key names: "Tab", "Return", "space"
// A mouse button (the left one unless told) on the widget, at its centre
// unless told how far across and down (fractions of its width and height).
void clickOn(GtkWidget* widget, double across = 0.5, double down = 0.5, int button = 1);

// Where the window's surface (with whatever title bar and shadow GTK draws
// around the client area) has its top-left corner on screen.
std::pair<int, int> surfaceOnScreen(GtkWindow* window);
// The kinds of the buttons of the title bar GTK draws itself, if it draws
// one, in order ("menu", "icon", "minimize", "maximize", "close"), and the
// one that closes, or nullptr.
std::vector<std::string> titleButtons(GtkWindow* window);
GtkWidget* closeButton(GtkWindow* window);

// Presses the dialog's one button (OK).
void dismiss(GtkWindow* dialog);

// The address the launcher's web view shows the page at `path` under: its
// file URI in the launcher's own scheme for the manual's pages.
std::string pageUri(const std::filesystem::path& path);

// Lets the main loop run until `done` holds or `seconds` pass.
bool waitFor(const std::function<bool()>& done, double seconds = 10);

// The window-manager functions the window offers (_MOTIF_WM_HINTS), as
// GDK's flags, or -1 when it sets none. X11 only.
long offeredFunctions(GtkWindow* window);

}  // namespace velunara::test_support
