#pragma once
// The platform services that need only the operating system. Each target
// implements them in its own file (linux/, win32/); the window toolkit's
// backend derives from this class and adds the windows and message boxes.

#include <chrono>

#include "platform_services.h"

namespace velunara {

class SystemServices : public PlatformServices {
 public:
  // How long a Windows game started through Wine on Linux is watched: Wine
  // reports what keeps a game from starting (no 32-bit support, a broken
  // prefix, a damaged program) and ends within moments. Still running after
  // this, the game is under way; a first start that makes a new Wine
  // prefix takes longer, but fails no sooner.
  static constexpr std::chrono::milliseconds kUnderWayAfter{4000};

  explicit SystemServices(std::chrono::milliseconds underWayAfter = kUnderWayAfter)
      : underWayAfter_(underWayAfter) {}

  std::string executableFolder() override;
  [[nodiscard]] char folderSeparator() const override;
  std::string findPlainFile(const std::string& path) override;
  std::optional<std::string> readFirstItem(const std::string& path) override;
  std::string displayPath(const std::string& path) override;
  ProcessStart startProcess(const std::string& path, ShowState show) override;
  DesktopHandover openWithDesktop(const std::string& location) override;
  void endProgram() override;

 protected:
  // While a start is watched (see kUnderWayAfter), the window backends hide
  // their windows (`hidden`), so the player sees the launcher go at once,
  // and show them again should the start fail.
  virtual void hideWindows(bool /*hidden*/) {}

 private:
  [[maybe_unused]] std::chrono::milliseconds underWayAfter_;  // only Linux watches a start
};

}  // namespace velunara
