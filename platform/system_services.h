#pragma once
// The platform services that need only the operating system. Each target
// implements them in its own file (linux/, win32/); the window toolkit's
// backend derives from this class and adds the windows and message boxes.

#include <chrono>

#include "platform_services.h"

namespace velunara {

// How long a Windows game started through Wine on Linux is watched. Wine
// reports what keeps a game from starting (no 32-bit support, a broken
// prefix, a damaged program) and ends within moments; still running after
// the watch, the game is under way. On its very first start in a prefix
// Wine first spends many seconds making the prefix (some twenty here), and
// can fail only after that, so that start is watched longer.
struct WineWatch {
  std::chrono::milliseconds underWayAfter{4000};
  std::chrono::milliseconds underWayAfterMakingPrefix{60000};
};

class SystemServices : public PlatformServices {
 public:
  explicit SystemServices(WineWatch wineWatch = {}) : wineWatch_(wineWatch) {}

  std::string executableFolder() override;
  [[nodiscard]] char folderSeparator() const override;
  std::string findPlainFile(const std::string& path) override;
  std::optional<std::string> readFirstItem(const std::string& path) override;
  std::string displayPath(const std::string& path) override;
  ProcessStart startProcess(const std::string& path, ShowState show) override;
  DesktopHandover openWithDesktop(const std::string& location) override;
  void endProgram() override;

 protected:
  // While a start is watched (see WineWatch), the window backends hide
  // their windows (`hidden`), so the player sees the launcher go at once,
  // and show them again should the start fail.
  virtual void hideWindows(bool /*hidden*/) {}

 private:
  [[maybe_unused]] WineWatch wineWatch_;  // only Linux watches a start
};

}  // namespace velunara
