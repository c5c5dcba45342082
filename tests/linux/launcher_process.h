#pragma once
// The real launcher program, started from a temporary install folder and
// driven from outside through X. A GTK module loaded into it (the probe,
// tests/helpers/gtk_probe.cpp) reports each window it shows.

#include <glib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form_layout.h"
#include "test_system.h"

namespace velunara::test_support {

// A place or an offset, as the probe writes it ("x,y").
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// One record of the probe (tests/helpers/gtk_probe.cpp), read once: a window
// shown or gone, or a page loaded. Sizes and places are the X server's
// pixels; waitShown fills in x and y.
struct Shown {
  std::string event;  // "shown", "hidden" or "loaded"
  std::string title;
  std::string kind;  // "window" or "message"
  long pid = 0;
  Point origin;  // the surface's top-left on screen, as X11 told the window
  Point inset;   // the client area's top-left within the surface
  int x = 0;     // the client area's top-left on screen
  int y = 0;
  int width = 0;  // the client area's
  int height = 0;
  int scale = 1;
  int dpi = 0;
  std::string focus;  // the focused control's name
  // The kinds of the buttons of the title bar GTK draws, where it draws one,
  // and the middle of its close button from the client area's top-left.
  std::optional<std::string> titleButtons;
  std::optional<Point> close;
  std::string text;  // a message's, "\n" between its lines
  std::string icon;
  std::string buttons;
  std::string uri;  // the page loaded

  // A record as the probe writes it: "name=value" fields, tab-separated.
  static Shown parse(const std::string& line);
};

// A program built beside the test programs.
std::filesystem::path besideTests(std::string_view name);

class LauncherProcess {
 public:
  // Starts the launcher that lies in `install` (see installLauncher) from
  // the working folder `cwd`; the probe appends to `probeRecord`.
  // `environment`: "NAME=value" entries, each replacing what the launcher
  // would otherwise inherit (DISPLAY, PATH, HOME, LANG, XDG_RUNTIME_DIR),
  // and "NAME" entries, each taking that variable away.
  // `beforeStart` runs in the child between fork and exec; the child ends
  // with status 127 when it returns false. `startThrough`: a program (and
  // its arguments) to start the launcher through, the launcher's path last.
  LauncherProcess(const std::filesystem::path& install, const std::filesystem::path& cwd,
                  const std::filesystem::path& probeRecord,
                  const std::vector<std::string>& environment = {},
                  std::function<bool()> beforeStart = {},
                  const std::vector<std::string>& startThrough = {});
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;
  // Kills the launcher if it still runs.
  ~LauncherProcess();

  [[nodiscard]] GPid pid() const { return pid_; }
  // Every "NAME=value" the launcher was started with.
  [[nodiscard]] const std::vector<std::string>& environment() const { return environment_; }
  // Every window shown or hidden so far, in order.
  [[nodiscard]] std::vector<Shown> events() const;
  // Every window shown so far, in order.
  [[nodiscard]] std::vector<Shown> shown() const;

  // Waits until the `count`-th window titled `title` has shown; on failure,
  // an empty record.
  Shown waitShown(std::string_view title, int count = 1) const;
  // Waits until a web view has finished loading `uri` for the `count`-th time.
  void waitLoaded(std::string_view uri, int count = 1) const;
  // Waits until the window titled `title` has left the screen.
  void waitHidden(std::string_view title) const;
  // Opens the About box from the launcher's `window`, and dismisses it with
  // Enter once it has shown; its text ("\n" between lines).
  std::string readAbout(const Shown& window) const;
  // Opens the manual from the launcher's `window`, waits for the start page
  // of the manual in `install` and closes it with its close box.
  void openAndCloseManual(const Shown& window, const std::filesystem::path& install) const;
  // Waits for the program to end; its exit status, or -1 if it did not.
  int waitForExit(std::chrono::milliseconds patience = std::chrono::seconds(15));
  // Reaps the launcher once it has ended, keeping its exit status.
  [[nodiscard]] bool running() const;

 private:
  std::filesystem::path record_;
  std::vector<std::string> environment_;
  std::function<bool()> beforeStart_;
  GPid pid_ = 0;
  mutable int status_ = 0;
  mutable bool ended_ = false;
};

// What a launcher run that opens the manual adds to its environment: in a
// build with the sanitizers, no leak check at the launcher's exit, since
// LeakSanitizer's tracer faults when the launcher ends with WebKit's
// threads running. Memory errors are still caught there, and the
// in-process manual tests check for leaks.
std::vector<std::string> manualRunEnvironment();

// A message's text as the probe reports it: GTK shows each CR LF as a line
// feed, which the probe writes as "\n".
std::string reportedText(std::string_view message);

// Copies the built launcher into `install`.
void installLauncher(const std::filesystem::path& install);

// Gives the window the keyboard: on X11 as a window manager does, on
// Wayland by a click into its client area's top-left corner, where no
// control of any window lies.
void focus(const Shown& window);
// Closes the window with its close box: on X11 the window manager's
// request, on Wayland a click on the close button of GTK's title bar.
void pressCloseBox(const Shown& window);
// Moves the window as the player does, its client area's top-left to x, y:
// on Wayland by dragging its title bar, whose end place the compositor
// decides.
void moveWindow(const Shown& window, int x, int y);
// Where the window's client area is on screen now, "x,y".
std::string clientPlace(const Shown& window);
void press(std::string_view key);
// Clicks a control of the window (of either form), at its centre unless
// told how far across and down (fractions of its width and height), from
// the window's place on screen.
void click(const Shown& window, ControlId id, double across = 0.5, double down = 0.5);

}  // namespace velunara::test_support
