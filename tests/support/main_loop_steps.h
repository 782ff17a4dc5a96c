#pragma once

#include <glib.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tavuno::testing {

// Steps that run one after another on the main loop while a handler waits:
// each after its delay, counted from the end of the step before.
class MainLoopSteps {
 public:
  void Then(int delay_ms, std::function<void()> step) {
    steps_.push_back({delay_ms, std::move(step)});
  }
  void Start() { ScheduleNext(); }

 private:
  void ScheduleNext() {
    if (next_ >= steps_.size()) return;
    g_timeout_add(static_cast<guint>(steps_[next_].first), &MainLoopSteps::RunOne, this);
  }
  static gboolean RunOne(gpointer self_pointer) {
    auto* self = static_cast<MainLoopSteps*>(self_pointer);
    self->steps_[self->next_++].second();
    self->ScheduleNext();
    return FALSE;
  }
  std::vector<std::pair<int, std::function<void()>>> steps_;
  std::size_t next_ = 0;
};

}  // namespace tavuno::testing
