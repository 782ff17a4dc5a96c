// The longest the main loop stands still while a check judges two drawings
// of 120,000 items, as it does after the runs: a timer asks to run every
// millisecond and the largest gap between its turns is the figure, beside
// the same comparison made on the loop itself.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/background_task.h"
#include "bench/turtle_walk.h"
#include "check/verdict.h"

namespace tavuno {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<RunOutcome> Drawn(Drawing drawing) {
  RunOutcome run;
  run.drawing = std::move(drawing);
  return {run};
}

struct GapWatch {
  Clock::time_point last = Clock::now();
  double longest_ms = 0;
};

gboolean Tick(gpointer data) {
  auto* watch = static_cast<GapWatch*>(data);
  const Clock::time_point now = Clock::now();
  watch->longest_ms = std::max(
      watch->longest_ms, std::chrono::duration<double, std::milli>(now - watch->last).count());
  watch->last = now;
  return G_SOURCE_CONTINUE;
}

void BM_LongestStallWhileJudging(benchmark::State& state) {
  const bool on_the_loop = state.range(0) == 1;
  const auto pupil =
      std::make_shared<std::vector<RunOutcome>>(Drawn(WithOneDifference(Walk(120'000, 1))));
  const auto reference = std::make_shared<std::vector<RunOutcome>>(Drawn(Walk(120'000, 1)));
  double longest_ms = 0;
  for (auto _ : state) {
    GapWatch watch;
    const guint timer = g_timeout_add(1, Tick, &watch);
    bool done = false;
    std::unique_ptr<BackgroundTask> task;
    const auto judge = [pupil, reference] {
      benchmark::DoNotOptimize(JudgeRuns(*pupil, *reference).kind);
    };
    if (on_the_loop) {
      g_idle_add(
          [](gpointer data) -> gboolean {
            std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
            (*run)();
            return G_SOURCE_REMOVE;
          },
          new std::function<void()>([&] {
            judge();
            done = true;
          }));
    } else {
      task = std::make_unique<BackgroundTask>(judge, [&] { done = true; });
    }
    watch.last = Clock::now();
    while (!done) g_main_context_iteration(nullptr, TRUE);
    // The gap up to the end counts as well.
    Tick(&watch);
    g_source_remove(timer);
    longest_ms = std::max(longest_ms, watch.longest_ms);
  }
  state.counters["longest_stall_ms"] = longest_ms;
}
BENCHMARK(BM_LongestStallWhileJudging)
    ->ArgName("on_the_loop")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace tavuno

BENCHMARK_MAIN();
