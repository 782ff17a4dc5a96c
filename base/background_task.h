#pragma once

#include <functional>
#include <memory>

namespace tavuno {

// Work too long for the main loop: `work` runs on a thread of its own, then
// `done` runs from the main loop of the thread that made the task, so that
// the window keeps drawing meanwhile. Destroying the task first drops
// `done` unrun; the thread still finishes `work`, which must therefore own
// everything it touches. An exception from `work` is reported as from a
// main-loop callback, and `done` does not run.
class BackgroundTask {
 public:
  BackgroundTask(std::function<void()> work, std::function<void()> done);
  ~BackgroundTask();
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Shared by the task, its thread and the delivery on the main loop.
  struct State;

 private:
  static int Deliver(void* data);
  std::shared_ptr<State> state_;
};

}  // namespace tavuno
