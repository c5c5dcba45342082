/*
 * Runs the script's steps one at a time from the toolkit's timer. Each tick tries only the next
 * step: it acts once that step is ready, or fails the test once the step has waited over 15
 * seconds.
 */
#include "user_script.h"

#include <gtest/gtest.h>

namespace velunara::test_support {

namespace {

constexpr auto kStepPatience = std::chrono::seconds(15);

}  // namespace

UserScript& UserScript::then(std::string what, std::function<bool()> ready,
                             std::function<void()> act) {
  steps_.push_back({std::move(what), std::move(ready), std::move(act)});
  return *this;
}

UserScript& UserScript::then(std::string what, std::function<void()> act) {
  return then(
      std::move(what), [] { return true; }, std::move(act));
}

void UserScript::tick() {
  if (failed_ || finished()) return;
  const auto now = std::chrono::steady_clock::now();
  // The clock starts on the first tick that finds this step pending, not when the step was added,
  // so each step gets its own 15 seconds.
  if (!waiting_) {
    waiting_ = true;
    waitingSince_ = now;
  }
  Step& step = steps_[next_];
  if (step.ready()) {
    ++next_;  // first, so a step that opens a modal loop lets the next one run in it
    waiting_ = false;
    step.act();
  } else if (now - waitingSince_ > kStepPatience) {
    failed_ = true;
    ADD_FAILURE() << "gave up waiting: " << step.what;
    closeAllWindows();
  }
}

}  // namespace velunara::test_support
