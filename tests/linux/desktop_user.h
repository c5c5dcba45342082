#pragma once
// Driving GTK windows in this process as a user would: a script of steps,
// each waiting for what the user would wait to see and then acting, with
// real keyboard and mouse input through the X server (xdotool).

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velunara::testing {

// Steps run in order from the main loop, whichever loop is running it (the
// launcher's, a modal window's or a message box's). A step that waits too
// long fails the test and closes every window, so every loop ends.
class UserScript {
 public:
  UserScript();
  UserScript(const UserScript&) = delete;
  UserScript& operator=(const UserScript&) = delete;
  ~UserScript();

  // Waits until `ready` holds, then runs `act`.
  UserScript& then(std::string what, std::function<bool()> ready, std::function<void()> act);
  // Runs `act` as soon as the step before it is done.
  UserScript& then(std::string what, std::function<void()> act);

  [[nodiscard]] bool finished() const { return next_ == steps_.size(); }
  // Runs the main loop until the script has finished or failed.
  void runToEnd();

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  static gboolean onTick(gpointer self);
  bool tick();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  gint64 waitingSince_ = 0;
  bool failed_ = false;
  guint timer_ = 0;
};

// The visible toplevel window with this title, or nullptr.
GtkWindow* shownWindow(std::string_view title);
// The widget named `name` (gtk_widget_set_name) inside the window, or nullptr.
GtkWidget* findWidget(GtkWindow* window, std::string_view name);
// Closes every toplevel, as the close box would.
void closeAllWindows();
// Closes the window as its close box does (the window manager's request).
void pressCloseBox(GtkWindow* window);

// The same for a window of another program, by its X window id.
void pressCloseBox(unsigned long xWindow);

// Real input through the X server.
void xdotool(const std::vector<std::string>& arguments);
void focusWindow(GtkWindow* window);
void pressKey(std::string_view key);  // xdotool's key names: "Tab", "Return", "space"
void clickOn(GtkWidget* widget);      // the left button at the widget's centre

// Presses the dialog's one button (OK).
void dismiss(GtkWindow* dialog);

// Lets the main loop run until `done` holds or `seconds` pass.
bool waitFor(const std::function<bool()>& done, double seconds = 10);

// The window-manager functions the window offers (_MOTIF_WM_HINTS), as
// GDK's flags, or -1 when it sets none.
long offeredFunctions(GtkWindow* window);

}  // namespace velunara::testing
