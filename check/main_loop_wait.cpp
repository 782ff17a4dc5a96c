/*
 * Polls `done` between non-blocking turns of GLib's default main context, so a callback dispatched
 * there can make it true.
 */
#include "check/main_loop_wait.h"

#include <glib.h>

namespace tavuno {

void WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::microseconds idle) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(idle.count());
  }
}

}  // namespace tavuno
