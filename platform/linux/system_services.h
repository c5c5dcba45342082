#pragma once
// The operating-system services on Linux: a native program starts as it
// is, a Windows program through Wine, in a Japanese locale where the system
// has one, watched as WineWatch says while the launcher's windows are off
// the screen.

#include "common_system_services.h"
#include "linux/process_start.h"

namespace velunara {

class LinuxSystemServices : public CommonSystemServices {
 public:
  explicit LinuxSystemServices(WineWatch wineWatch = {}) : wineWatch_(wineWatch) {}

  ProcessStart startProcess(const std::string& path, ShowState show) override;

 protected:
  // While a start under Wine is watched the window backend takes the
  // launcher's windows off the screen, so the player sees the launcher go
  // at once, and puts them back should the start fail.
  virtual void hideWindowsImpl() {}
  virtual void showWindowsAgainImpl() {}
  // Whether the system has the locale `name`, asked of the Japanese ones
  // before a start under Wine.
  virtual bool hasLocale(const std::string& name) { return systemHasLocale(name); }

 private:
  WineWatch wineWatch_;
};

}  // namespace velunara
