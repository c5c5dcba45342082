// The user's script (user_script.h) run from a GLib timer, and the main
// loop run while a test waits.

#include <chrono>

#include "desktop_user.h"
#include "poll_until.h"

namespace velunara::test_support {

UserScript::UserScript() {
  watchMapping();
  timer_ = g_timeout_add(
      10,
      [](gpointer self) {
        static_cast<UserScript*>(self)->tick();
        return gboolean{G_SOURCE_CONTINUE};
      },
      this);
  // A step may open a loop of its own (a message box's); the steps after it
  // run in that loop, so the timer must fire while its callback runs.
  g_source_set_can_recurse(g_main_context_find_source_by_id(nullptr, static_cast<guint>(timer_)),
                           TRUE);
}

UserScript::~UserScript() { g_source_remove(static_cast<guint>(timer_)); }

bool waitFor(const std::function<bool()>& done, double seconds) {
  return pollUntil(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds)),
                   done, [] {
                     g_main_context_iteration(nullptr, FALSE);
                     g_usleep(1000);
                   });
}

}  // namespace velunara::test_support
