#pragma once
// A toolkit's real window services for the window tests, recorded as every
// stand-in is (recording_platform.h), with the install folder and the
// processes kept in the test's hands: the game is never started, no
// location reaches the desktop (which takes each, unless the test has it
// refuse), and endProgram closes every window, as ending would, so the
// main loop returns. Message boxes show for real.

#include <string>

#include "platform_services.h"
#include "recording_platform.h"
#include "user_script.h"

namespace velunara::test_support {

template <typename Toolkit>
class ToolkitInHand : public Toolkit {
 public:
  using Toolkit::Toolkit;

  std::string folder;                       // what executableFolder answers
  DesktopHandover desktopAnswer{true, {}};  // what openWithDesktop answers

  std::string executableFolder() override { return folder; }
  // The desktop is the player's: the test only notes what it would get.
  DesktopHandover openWithDesktop(const std::string& /*location*/) override {
    return desktopAnswer;
  }
  ProcessStart startProcess(const std::string& /*path*/, ShowState /*show*/) override {
    return {42, {}};
  }
  void endProgram() override { closeAllWindows(); }
};

template <typename Toolkit>
using TestPlatform = Recording<ToolkitInHand<Toolkit>>;

}  // namespace velunara::test_support
