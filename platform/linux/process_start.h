#pragma once
// Starting the game on Linux: a native program as it is, a Windows program
// through Wine, watched until it is under way. Every program starts clean:
// descriptors 0, 1 and 2 only, every signal at its default and none
// blocked, the launcher's own environment (Wine's with the locale its
// starter chose).

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_services.h"

namespace velunara {

// How long a Windows game started through Wine is watched. Wine reports
// what keeps a game from starting (no 32-bit support, a broken prefix, a
// damaged program) and ends within moments; still running after the watch,
// the game is under way. On its very first start in a prefix Wine first
// spends many seconds making the prefix (some twenty here), and can fail
// only after that: that start is watched until Wine says the prefix is
// made ("wine: configuration in ... has been updated.") and then for
// `underWayAfter` as any other, but never for longer than
// `underWayAfterMakingPrefix` in all.
struct WineWatch {
  std::chrono::milliseconds underWayAfter{4000};
  std::chrono::milliseconds underWayAfterMakingPrefix{60000};
};

// Whether `path` is a Windows program: a regular file that begins with
// "MZ". Opened without blocking and read only when regular, so a FIFO or a
// device at the game's place never holds the launcher up.
[[nodiscard]] bool isWindowsProgram(const std::string& path);

// Starts `arguments[0]` with the rest as its arguments. The process id, or
// the system's reason.
[[nodiscard]] ProcessStart startProgram(const std::vector<std::string>& arguments);

// Whether Wine makes its prefix on this start: the prefix it uses
// (WINEPREFIX, else .wine in the home, which is HOME or, with HOME unset,
// the user's home in the password database, as Wine looks it up) holds no
// registry yet.
[[nodiscard]] bool wineMakesItsPrefix();

// Whether the system has the locale `name`: its data is installed, so a
// program started in it gets it.
[[nodiscard]] bool systemHasLocale(const std::string& name);

// The launcher's environment, "NAME=value" each.
[[nodiscard]] std::vector<std::string> launcherEnvironment();

// The launcher's environment with `name` set to `value` in place of
// whatever value it had.
[[nodiscard]] std::vector<std::string> environmentWith(std::string_view name,
                                                       std::string_view value);

// Starts the Windows program at `program` through Wine with the environment
// `environment` ("NAME=value" each) and watches it as `watch` says.
// `started` runs once Wine runs. Wine missing, or ending in failure before
// the watch is over, is a failure with its reason (Wine's own last words);
// Wine still running then, or done with success, is a start. What Wine
// writes once the watch is over goes on to the launcher's error output
// through a small relay, /usr/bin/tee started by /bin/sh, never into a
// pipe nobody reads, even should the launcher end during the watch.
[[nodiscard]] ProcessStart startUnderWine(const std::string& program,
                                          const std::vector<std::string>& environment,
                                          const WineWatch& watch,
                                          const std::function<void()>& started);

// The last `count` lines of `output` that hold more than blanks, each
// trimmed, as valid UTF-8.
[[nodiscard]] std::string lastLines(std::string_view output, std::size_t count);

}  // namespace velunara
