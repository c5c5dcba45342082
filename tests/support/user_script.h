#pragma once
// A user's script for the window tests: steps run in order from a timer of
// the toolkit's main loop, whichever loop is running (the launcher's, a
// modal window's, a message box's). Each step waits for what a user would
// wait to see, then acts. A step that waits too long fails the test and
// closes every window, so every loop ends.
//
// The steps are written once here; each toolkit's desktop_user file
// supplies the timer (the constructor and destructor) and closeAllWindows.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velunara::test_support {

// Closes every window of the test, as their close boxes would.
void closeAllWindows();

class UserScript {
 public:
  UserScript();  // starts the toolkit's timer
  UserScript(const UserScript&) = delete;
  UserScript& operator=(const UserScript&) = delete;
  ~UserScript();

  // Waits until `ready` holds, then runs `act`.
  UserScript& then(std::string what, std::function<bool()> ready, std::function<void()> act);
  // Runs `act` as soon as the step before it is done.
  UserScript& then(std::string what, std::function<void()> act);

  [[nodiscard]] bool finished() const { return next_ == steps_.size(); }

  // Runs the next step if it is ready; called by the timer.
  void tick();

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point waitingSince_{};
  bool waiting_ = false;
  bool failed_ = false;
  std::uintptr_t timer_ = 0;  // the toolkit's own
};

}  // namespace velunara::test_support
