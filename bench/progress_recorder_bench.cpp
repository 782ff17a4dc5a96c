// How long the main loop stands still while the window records 1,000
// events: on a normal folder, and with every disk write of the worker
// slowed by 50 ms, as on a busy NFS server. A timer on the main loop
// records one event every millisecond, as the handlers record one event
// each, so the worker writes while more arrive; the longest time the main
// loop spent in one recording is the longest stall the pupil could see.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "classroom/progress_recorder.h"

namespace tavuno {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEvents = 1000;

struct Recording {
  ProgressRecorder* recorder;
  GMainLoop* loop;
  int recorded = 0;
  std::vector<Clock::duration>* stalls;
  // The stalls in which the scheduler did not take the CPU away.
  std::vector<Clock::duration>* own_stalls;
};

long Preemptions() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
}

gboolean RecordOne(gpointer data) {
  auto* recording = static_cast<Recording*>(data);
  const long preempted_before = Preemptions();
  const Clock::time_point start = Clock::now();
  // Kinds in the mix the window sends: the fill-in count is the busiest.
  if (recording->recorded % 10 == 0)
    recording->recorder->Record(CheckEvent("九九乘法表", "different"));
  else
    recording->recorder->Record(FilledEvent("九九乘法表", recording->recorded % 9, 9));
  const Clock::duration stall = Clock::now() - start;
  recording->stalls->push_back(stall);
  if (Preemptions() == preempted_before) recording->own_stalls->push_back(stall);
  ++recording->recorded;
  if (recording->recorded < kEvents) return G_SOURCE_CONTINUE;
  g_main_loop_quit(recording->loop);
  return G_SOURCE_REMOVE;
}

void BM_LongestMainLoopStall(benchmark::State& state) {
  const auto delay = std::chrono::milliseconds(state.range(0));
  std::vector<Clock::duration> stalls;
  std::vector<Clock::duration> own_stalls;
  for (auto _ : state) {
    state.PauseTiming();
    std::string folder = (std::filesystem::temp_directory_path() / "tavuno-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
      state.SkipWithError("no temporary folder");
      return;
    }
    RecorderSettings settings;
    settings.record_path = folder + "/progress.sqlite3";
    settings.pupil.account = "pupil1";
    settings.write_delay = delay;
    auto recorder = std::make_unique<ProgressRecorder>(settings);
    recorder->WaitUntilIdle(std::chrono::seconds(10));
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Recording recording{recorder.get(), loop, 0, &stalls, &own_stalls};
    state.ResumeTiming();

    g_timeout_add(1, RecordOne, &recording);
    g_main_loop_run(loop);

    state.PauseTiming();
    g_main_loop_unref(loop);
    // Every event reached the disk, slow or not.
    recorder->WaitUntilIdle(std::chrono::seconds(60));
    recorder.reset();
    const std::size_t written = ReadProgressEvents(settings.record_path).size();
    if (written != kEvents) state.SkipWithError("events were lost");
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
  }
  // On a machine shared with other work the scheduler may take the CPU away
  // in the middle of any callback. The longest stall without that, the 99.9th
  // percentile and the median show whether the longest stall was such a
  // one-off or the recorder's own doing (a wait for the worker's lock is
  // not a preemption and counts).
  std::sort(stalls.begin(), stalls.end());
  std::sort(own_stalls.begin(), own_stalls.end());
  const auto milliseconds = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  state.counters["longest_stall_ms"] = milliseconds(stalls.back());
  state.counters["longest_unpreempted_stall_ms"] = milliseconds(own_stalls.back());
  state.counters["p999_stall_ms"] = milliseconds(stalls[stalls.size() * 999 / 1000]);
  state.counters["median_stall_ms"] = milliseconds(stalls[stalls.size() / 2]);
}
// Side by side in one run: a normal folder, then writes slowed by 50 ms.
BENCHMARK(BM_LongestMainLoopStall)
    ->ArgName("write_delay_ms")
    ->Arg(0)
    ->Arg(50)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavuno

BENCHMARK_MAIN();
