// The main of the GTK test programs that drive the real launcher from
// outside: a Wayland run without weston skips as a whole.

#include <gtest/gtest.h>

#include "desktop_user.h"

int main(int argc, char** argv) {
  if (const auto ended = velunara::test_support::prepareTestRun(argc, argv)) return *ended;
  return RUN_ALL_TESTS();
}
