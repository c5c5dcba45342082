#pragma once
// The operating-system services on Linux: a native program starts as it
// is, a Windows program through Wine, watched as WineWatch says while the
// launcher's windows are off the screen.

#include "common_system_services.h"
#include "linux/process_start.h"

namespace velunara {

class SystemServices : public CommonSystemServices {
 public:
  explicit SystemServices(WineWatch wineWatch = {}) : wineWatch_(wineWatch) {}

  ProcessStart startProcess(const std::string& path, ShowState show) override;

 protected:
  // While a start under Wine is watched the window backend takes the
  // launcher's windows off the screen, so the player sees the launcher go
  // at once, and puts them back should the start fail.
  virtual void hideWindowsWhileStarting() {}
  virtual void showWindowsAgain() {}

 private:
  WineWatch wineWatch_;
};

}  // namespace velunara
