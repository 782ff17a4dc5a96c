#include "base/background_task.h"

#include <glib.h>

#include <exception>
#include <thread>

#include "base/callback_guard.h"

namespace tavuno {

struct BackgroundTask::State {
  std::function<void()> work;
  std::function<void()> done;
  GMainContext* context = nullptr;
  std::exception_ptr error;
  // Only the main loop's thread reads or writes it.
  bool dropped = false;

  ~State() { g_main_context_unref(context); }
};

namespace {

using SharedState = std::shared_ptr<BackgroundTask::State>;

}  // namespace

BackgroundTask::BackgroundTask(std::function<void()> work, std::function<void()> done)
    : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
  state_->done = std::move(done);
  state_->context = g_main_context_ref_thread_default();
  std::thread([state = state_] {
    try {
      state->work();
    } catch (...) {
      state->error = std::current_exception();
    }
    state->work = nullptr;
    // An idle source rather than g_main_context_invoke, which would run
    // `done` here on this thread whenever no loop holds the context.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, Deliver, new SharedState(state),
                          [](gpointer data) { delete static_cast<SharedState*>(data); });
    g_source_attach(source, state->context);
    g_source_unref(source);
  }).detach();
}

// `done` is let go of here, on the main loop's thread, whatever it holds.
BackgroundTask::~BackgroundTask() {
  state_->dropped = true;
  state_->done = nullptr;
}

int BackgroundTask::Deliver(void* data) {
  State& finished = **static_cast<SharedState*>(data);
  if (finished.dropped) return G_SOURCE_REMOVE;
  finished.dropped = true;
  const std::function<void()> done = std::move(finished.done);
  finished.done = nullptr;
  RunGuarded("BackgroundTask", [&] {
    if (finished.error) std::rethrow_exception(finished.error);
    done();
  });
  return G_SOURCE_REMOVE;
}

}  // namespace tavuno
