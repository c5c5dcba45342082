#pragma once
// A toolkit's real window services for the window tests, with the install
// folder and the processes kept in the test's hands: the game is never
// started, no location reaches the desktop, and endProgram closes every
// window, as ending would, so the main loop returns.

#include <string>
#include <vector>

#include "platform_services.h"
#include "user_script.h"

namespace velunara::test_support {

template <typename Platform>
class TestPlatform final : public Platform {
 public:
  using Platform::Platform;

  std::string folder;                      // what executableFolder answers
  std::vector<std::string> started;        // startProcess's paths
  std::vector<std::string> opened;         // openWithDesktop's locations
  std::vector<std::string> messageTitles;  // every message box, in order
  std::vector<std::string> messageTexts;   // and its text
  int ended = 0;                           // endProgram calls

  std::string executableFolder() override { return folder; }
  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override {
    messageTitles.push_back(title);
    messageTexts.push_back(text);
    Platform::showMessage(text, style, title);
  }
  // The desktop is the player's: the test only notes what it would get.
  DesktopHandover openWithDesktop(const std::string& location) override {
    opened.push_back(location);
    return {true, {}};
  }
  ProcessStart startProcess(const std::string& path, ShowState /*show*/) override {
    started.push_back(path);
    return {42, {}};
  }
  void endProgram() override {
    ++ended;
    closeAllWindows();
  }
};

}  // namespace velunara::test_support
