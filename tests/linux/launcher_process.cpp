#include "launcher_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include "desktop_user.h"
#include "on_screen_texts.h"
#include "poll_until.h"

namespace velunara::test_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long the launcher may take to show or load anything.
constexpr auto kPatience = 15s;

namespace {

Point pointOf(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return {};
  return {std::stoi(text.substr(0, comma)), std::stoi(text.substr(comma + 1))};
}

// The client area's top-left on screen: on X11 the surface's origin, which
// the server told the window, plus the inset; on Wayland, where the
// compositor has the surface, plus the inset. Empty when it is not on screen.
std::optional<std::pair<int, int>> clientOnScreen(const Shown& window) {
  if (!onWayland()) {
    return std::pair{window.origin.x + window.inset.x, window.origin.y + window.inset.y};
  }
  const auto surface = surfacePlace(window.pid, window.title);
  if (!surface) return std::nullopt;
  return std::pair{surface->first + window.inset.x, surface->second + window.inset.y};
}

}  // namespace

fs::path besideTests(std::string_view name) { return runningProgram().parent_path() / name; }

std::vector<std::string> manualRunEnvironment() {
#ifdef VELUNARA_SANITIZE
  std::string options = "ASAN_OPTIONS=";
  if (const char* const inherited = std::getenv("ASAN_OPTIONS")) {
    options += inherited;
    options += ':';
  }
  options += "detect_leaks=0";
  return {options};
#else
  return {};
#endif
}

std::string reportedText(std::string_view message) {
  std::string text;
  for (std::size_t at = 0; at < message.size(); ++at) {
    if (message.substr(at).starts_with("\r\n")) {
      text += "\\n";
      ++at;
    } else {
      text += message[at];
    }
  }
  return text;
}

void installLauncher(const fs::path& install) {
  fs::copy_file(besideTests("velunara"), install / "velunara");
}

LauncherProcess::LauncherProcess(const fs::path& install, const fs::path& cwd,
                                 const fs::path& probeRecord,
                                 const std::vector<std::string>& environment,
                                 std::function<bool()> beforeStart,
                                 const std::vector<std::string>& startThrough)
    : record_(probeRecord), beforeStart_(std::move(beforeStart)) {
  // WebKit's web process inherits GTK_MODULES and starts GTK too, but
  // cannot load the probe: in WebKit's sandbox the probe's file is out of
  // its sight, and without one, in the sanitizer build, the probe needs the
  // sanitizers' runtime, which that process lacks. GTK says "Failed to load
  // module": harmless, as there is no window of the launcher's to report.
  std::map<std::string, std::string> variables{
      {"GTK_MODULES", besideTests("libvelunara_gtk_probe.so").string()},
      {"VELUNARA_PROBE_RECORD", probeRecord.string()},
      {"NO_AT_BRIDGE", "1"}};
  // The sanitizers' settings too, when the launcher was built with them.
  for (const char* name : {"DISPLAY", "PATH", "HOME", "LANG", "XDG_RUNTIME_DIR", "ASAN_OPTIONS",
                           "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) variables[name] = value;
  }
  if (onWayland()) {
    variables.erase("DISPLAY");  // Wayland alone
    for (const auto& [name, value] : waylandClientEnvironment()) variables[name] = value;
  }
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      variables.erase(entry);
    } else {
      variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
  }
  for (const auto& [name, value] : variables) {
    // Built up in steps: GCC 12 warns falsely about chains of string additions.
    std::string& entry = environment_.emplace_back(name);
    entry += '=';
    entry += value;
  }
  std::vector<std::string> entries = environment_;
  std::vector<char*> envp;
  envp.reserve(entries.size() + 1);
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> command = startThrough;
  command.push_back((install / "velunara").string());
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const GSpawnChildSetupFunc setup = [](gpointer self) {
    const auto& before = static_cast<LauncherProcess*>(self)->beforeStart_;
    if (before && !before()) ::_exit(127);
  };
  GError* error = nullptr;
  if (!g_spawn_async(cwd.c_str(), argv.data(), envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, setup, this,
                     &pid_, &error)) {
    ADD_FAILURE() << "the launcher did not start: " << error->message;
    g_error_free(error);
  }
}

LauncherProcess::~LauncherProcess() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

namespace {

// Where each field of a probe's record goes.
using ReadField = void (*)(Shown& record, const std::string& value);
const std::map<std::string, ReadField, std::less<>>& fieldReaders() {
  static const std::map<std::string, ReadField, std::less<>> readers{
      {"event", [](Shown& r, const std::string& v) { r.event = v; }},
      {"title", [](Shown& r, const std::string& v) { r.title = v; }},
      {"kind", [](Shown& r, const std::string& v) { r.kind = v; }},
      {"pid", [](Shown& r, const std::string& v) { r.pid = std::stol(v); }},
      {"origin", [](Shown& r, const std::string& v) { r.origin = pointOf(v); }},
      {"inset", [](Shown& r, const std::string& v) { r.inset = pointOf(v); }},
      {"width", [](Shown& r, const std::string& v) { r.width = std::stoi(v); }},
      {"height", [](Shown& r, const std::string& v) { r.height = std::stoi(v); }},
      {"scale", [](Shown& r, const std::string& v) { r.scale = std::stoi(v); }},
      {"dpi", [](Shown& r, const std::string& v) { r.dpi = std::stoi(v); }},
      {"focus", [](Shown& r, const std::string& v) { r.focus = v; }},
      {"titlebuttons", [](Shown& r, const std::string& v) { r.titleButtons = v; }},
      {"close", [](Shown& r, const std::string& v) { r.close = pointOf(v); }},
      {"text", [](Shown& r, const std::string& v) { r.text = v; }},
      {"icon", [](Shown& r, const std::string& v) { r.icon = v; }},
      {"buttons", [](Shown& r, const std::string& v) { r.buttons = v; }},
      {"uri", [](Shown& r, const std::string& v) { r.uri = v; }},
  };
  return readers;
}

}  // namespace

Shown Shown::parse(const std::string& line) {
  Shown record;
  std::istringstream fields(line);
  for (std::string field; std::getline(fields, field, '\t');) {
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos) continue;
    const auto reader = fieldReaders().find(std::string_view(field).substr(0, equals));
    if (reader != fieldReaders().end()) reader->second(record, field.substr(equals + 1));
  }
  return record;
}

std::vector<Shown> LauncherProcess::events() const {
  std::vector<Shown> windows;
  std::ifstream file(record_);
  for (std::string line; std::getline(file, line);) windows.push_back(Shown::parse(line));
  return windows;
}

std::vector<Shown> LauncherProcess::shown() const {
  std::vector<Shown> windows = events();
  std::erase_if(windows, [](const Shown& window) { return window.event != "shown"; });
  return windows;
}

void LauncherProcess::waitHidden(std::string_view title) const {
  const bool hidden = pollUntil(kPatience, [&] {
    return std::ranges::any_of(events(), [&](const Shown& window) {
      return window.event == "hidden" && window.title == title;
    });
  });
  if (!hidden) ADD_FAILURE() << "the window \"" << title << "\" did not go";
}

std::string LauncherProcess::readAbout(const Shown& window) const {
  click(window, ControlId::About);
  const Shown about = waitShown(texts::kAboutTitle);
  focus(about);
  press("Return");
  waitHidden(texts::kAboutTitle);
  return about.text;
}

void LauncherProcess::openAndCloseManual(const Shown& window,
                                         const std::filesystem::path& install) const {
  click(window, ControlId::Manual);
  const Shown manual = waitShown(texts::kManualCaption);
  waitLoaded(pageUri(install / "Manual" / "index.html"));
  pressCloseBox(manual);
  waitHidden(texts::kManualCaption);
}

void LauncherProcess::waitLoaded(std::string_view uri, int count) const {
  bool loaded = false;
  pollUntil(kPatience, [&] {
    int seen = 0;
    for (const Shown& event : events()) {
      if (event.event == "loaded" && event.uri == uri && ++seen == count) {
        loaded = true;
      }
    }
    return loaded || !running();
  });
  if (!loaded) ADD_FAILURE() << "the page " << uri << " did not load";
}

Shown LauncherProcess::waitShown(std::string_view title, int count) const {
  std::optional<Shown> found;
  std::optional<std::pair<int, int>> place;
  pollUntil(kPatience, [&] {
    int seen = 0;
    for (const Shown& window : shown()) {
      if (window.title == title && ++seen == count) found = window;
    }
    // On Wayland the window is on screen once the compositor shows it, and
    // settled once two looks a moment apart find it at the same place.
    if (found) {
      const auto before = place;
      place = clientOnScreen(*found);
      if (onWayland() && place && place != before) return false;
    }
    return place.has_value() || !running();
  });
  if (found && place && onWayland()) {
    // The pointer onto it, as a player's hand goes there before clicking:
    // the compositor tells the window of the pointer before the first click.
    xdotool({"mousemove", std::to_string(place->first + 1), std::to_string(place->second + 1)});
  }
  if (found && place) {
    found->x = place->first;
    found->y = place->second;
    return *found;
  }
  ADD_FAILURE() << "no window \"" << title << "\" showed";
  return {};
}

int LauncherProcess::waitForExit(std::chrono::milliseconds patience) {
  if (!pollUntil(patience, [&] { return !running(); })) return -1;
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

bool LauncherProcess::running() const {
  if (ended_ || pid_ == 0) return false;
  ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
  return !ended_;
}

namespace {

unsigned long xWindow(const Shown& window) {
  const unsigned long found = xWindowOf(window.pid, window.title);
  EXPECT_NE(found, 0UL) << "no X window \"" << window.title << "\"";
  return found;
}

void clickAt(int x, int y) {
  xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
}

// The middle of the title bar GTK draws, where a drag moves the window.
std::pair<int, int> titleBar(const Shown& window) {
  return {window.x + window.width / 2, window.y + window.close.value_or(Point{}).y};
}

}  // namespace

void focus(const Shown& window) {
  if (onWayland()) {
    clickAt(window.x + 1, window.y + 1);
  } else {
    xdotool({"windowfocus", "--sync", std::to_string(xWindow(window))});
  }
}

void pressCloseBox(const Shown& window) {
  if (!onWayland()) {
    pressCloseBox(xWindow(window));
  } else if (!window.close) {
    ADD_FAILURE() << "the window \"" << window.title << "\" has no close button";
  } else {
    // A click that comes while the compositor still settles the window
    // (activating it, placing it) may reach GTK as no click; the player
    // would click again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      clickAt(window.x + window.close->x, window.y + window.close->y);
      if (pollUntil(2s, [&] { return !surfacePlace(window.pid, window.title); })) {
        return;
      }
    }
  }
}

void moveWindow(const Shown& window, int x, int y) {
  if (!onWayland()) {
    xdotool({"windowmove", "--sync", std::to_string(xWindow(window)), std::to_string(x),
             std::to_string(y)});
    return;
  }
  // GTK starts the compositor's move once the pointer has gone a few pixels
  // with the button down; the compositor then moves the window with the
  // pointer.
  const auto [fromX, fromY] = titleBar(window);
  const int toX = fromX + x - window.x;
  const int toY = fromY + y - window.y;
  xdotool({"mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"});
  xdotool({"mousemove", std::to_string(fromX + 10), std::to_string(fromY + 10), "sleep", "0.2"});
  xdotool({"mousemove", std::to_string(toX), std::to_string(toY), "sleep", "0.2", "mouseup", "1"});
}

std::string clientPlace(const Shown& window) {
  if (!onWayland()) {
    const Point surface = pointOf(placeOnScreen(xWindow(window)));
    return std::to_string(surface.x + window.inset.x) + "," +
           std::to_string(surface.y + window.inset.y);
  }
  const auto place = clientOnScreen(window);
  return place ? std::to_string(place->first) + "," + std::to_string(place->second) : "";
}
void press(std::string_view key) { xdotool({"key", std::string(key)}); }

void click(const Shown& window, ControlId id, double across, double down) {
  for (const FormLayout* form : {&launcherLayout(), &manualLayout()}) {
    for (const ControlLayout& control : form->controls) {
      if (control.id != id) continue;
      // Laid out in GTK's pixels at the window's text resolution; the X
      // server's are GTK's times its scale.
      const PixelRect place = toPixels(control.rect, window.dpi);
      const int x = window.x + window.scale * (place.x + static_cast<int>(place.width * across));
      const int y = window.y + window.scale * (place.y + static_cast<int>(place.height * down));
      xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }
  }
}

}  // namespace velunara::test_support
