#pragma once

#include <chrono>
#include <functional>

namespace tavuno {

// Runs the main loop until `done` holds or `limit` has passed, sleeping
// `idle` whenever the loop has nothing to do; for the few waits a check
// cannot go on without.
void WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::microseconds idle);

}  // namespace tavuno
