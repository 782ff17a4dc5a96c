// The longest the main loop stands still while a check judges two drawings
// of 120,000 items, as it does after the runs: a timer asks to run every
// millisecond and the largest gap between its turns is the figure, beside
// the same comparison made on the loop itself.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/background_task.h"
#include "check/verdict.h"

namespace tavuno {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<RunOutcome> Drawn(std::size_t segments, bool changed) {
  std::vector<CanvasItem> items;
  double x = 0;
  double y = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const double heading = 0.37 * static_cast<double>(i) + std::sin(0.001 * static_cast<double>(i));
    const double next_x = std::round((x + 20 * std::cos(heading)) * 10) / 10;
    const double next_y = std::round((y + 20 * std::sin(heading)) * 10) / 10;
    items.push_back({"line", {x, y, next_x, next_y}, "#000000", "", 1, ""});
    x = next_x;
    y = next_y;
  }
  if (changed) items[segments / 2].coords[0] += 3;
  RunOutcome run;
  run.drawing = {WindowWidget{"Tk", "", {}, {WindowWidget{"Canvas", "", std::move(items), {}}}}};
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
  const auto pupil = std::make_shared<std::vector<RunOutcome>>(Drawn(120'000, true));
  const auto reference = std::make_shared<std::vector<RunOutcome>>(Drawn(120'000, false));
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
