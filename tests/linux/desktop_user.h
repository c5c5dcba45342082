#pragma once
// Driving GTK windows in this process as a user would: the user's script
// (user_script.h) runs from a GLib timer, and input is real keyboard and
// mouse input through the X server (xdotool).

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "find_widget.h"
#include "user_script.h"

namespace velunara::test_support {

// The visible toplevel window with this title, or nullptr.
GtkWindow* shownWindow(std::string_view title);
// Closes the window as its close box does (the window manager's request).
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

// Presses the dialog's one button (OK).
void dismiss(GtkWindow* dialog);

// The file URI of a local path, as WebKit reports the page it shows.
std::string fileUri(const std::filesystem::path& path);
// The address the launcher's web view shows the page at `path` under: its
// file URI, or where the path is no UTF-8, the same in the launcher's own
// scheme for such pages.
std::string pageUri(const std::filesystem::path& path);

// Lets the main loop run until `done` holds or `seconds` pass.
bool waitFor(const std::function<bool()>& done, double seconds = 10);

// The window-manager functions the window offers (_MOTIF_WM_HINTS), as
// GDK's flags, or -1 when it sets none.
long offeredFunctions(GtkWindow* window);

}  // namespace velunara::test_support
