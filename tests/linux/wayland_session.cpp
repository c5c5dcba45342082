// The Wayland session a Wayland run's windows live in: the weston that
// start_weston in scripts/lib/session started, what makes a GTK program its
// client, and where it has put a window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "desktop_user.h"

namespace velunara::test_support {

namespace {

std::string variable(const char* name) {
  const char* const value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

bool onWayland() { return variable("VELUNARA_TEST_DISPLAY_SERVER") == "wayland"; }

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

std::optional<int> prepareTestRun(int& argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests) || !onWayland()) return std::nullopt;
  if (const std::string missing = waylandMissing(); !missing.empty()) {
    std::fprintf(stderr, "skipped: %s\n", missing.c_str());
    return kSkipReturnCode;
  }
  // This process's input goes to the compositor's X display.
  ::setenv("DISPLAY", variable("VELUNARA_WAYLAND_INPUT").c_str(), 1);
  return std::nullopt;
}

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
    bool ours = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("View ") != std::string::npos) {
        ours = line.find("PID " + std::to_string(pid) + ",") != std::string::npos &&
               line.find("top-level window '" + std::string(title) + "'") != std::string::npos;
      } else if (ours && line.find("position: (") != std::string::npos) {
        double x = 0;
        double y = 0;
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

}  // namespace velunara::test_support
