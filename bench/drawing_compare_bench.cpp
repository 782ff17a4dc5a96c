// Comparing two drawings of 12,000 and of 120,000 canvas items that differ
// in one, side by side in one benchmark: the ratio of the two times is the
// figure, and near-linear comparing keeps it near 10.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/turtle_walk.h"
#include "check/drawing_compare.h"

namespace tavuno {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(const Drawing& pupil, const Drawing& reference) {
  const auto start = Clock::now();
  const DrawingComparison comparison = CompareDrawings(pupil, reference);
  benchmark::DoNotOptimize(comparison);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times `measure` on 12,000 and on 120,000 items, side by side in each
// iteration, and gives both and their ratio.
void SmallBesideLarge(benchmark::State& state,
                      double (*measure)(const Drawing& pupil, const Drawing& reference)) {
  const Drawing small_reference = Walk(12'000, 1);
  const Drawing small_pupil = WithOneDifference(small_reference);
  const Drawing large_reference = Walk(120'000, 2);
  const Drawing large_pupil = WithOneDifference(large_reference);
  double small_ms = 0;
  double large_ms = 0;
  for (auto _ : state) {
    const double small = measure(small_pupil, small_reference);
    const double large = measure(large_pupil, large_reference);
    small_ms += small;
    large_ms += large;
    state.SetIterationTime((small + large) / 1000);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["items_12000_ms"] = small_ms / runs;
  state.counters["items_120000_ms"] = large_ms / runs;
  state.counters["ratio"] = large_ms / small_ms;
}

void BM_CompareDrawings(benchmark::State& state) { SmallBesideLarge(state, Milliseconds); }

// The yardstick: one look at every item of both drawings, as the least any
// comparing must do, shows what the memory alone makes of ten times as many.
double CopyMilliseconds(const Drawing& pupil, const Drawing& reference) {
  const auto start = Clock::now();
  std::vector<CanvasItem> items = AllCanvasItems(pupil);
  std::vector<CanvasItem> more = AllCanvasItems(reference);
  benchmark::DoNotOptimize(items.data());
  benchmark::DoNotOptimize(more.data());
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_CopyItems(benchmark::State& state) { SmallBesideLarge(state, CopyMilliseconds); }
BENCHMARK(BM_CopyItems)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK(BM_CompareDrawings)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace tavuno

BENCHMARK_MAIN();
