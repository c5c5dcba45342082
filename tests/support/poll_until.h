#pragma once
// Waiting for something the test cannot be told of, such as another
// process's window or exit: it is asked again and again until it holds or
// the test's patience runs out.

#include <chrono>
#include <functional>
#include <thread>

namespace velunara::test_support {

// Asks `condition` until it holds or `patience` has passed, and says whether
// it came true. Between two askings it runs `meanwhile` (a toolkit's main
// loop, say), or else sleeps a moment so as not to burn a core.
inline bool pollUntil(std::chrono::steady_clock::duration patience,
                      const std::function<bool()>& condition,
                      const std::function<void()>& meanwhile = {}) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (meanwhile) {
      meanwhile();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return true;
}

}  // namespace velunara::test_support
