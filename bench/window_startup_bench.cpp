// Start-up of the trainer's window as whole processes, against a bare GTK 3
// window and against itself with an empty library. The two sides of each
// figure run in turn under the same Xvfb, so a noisy machine slows both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/window_display.h"
#include "bench/window_process.h"
#include "tests/support/temp_dir.h"

namespace tavuno::bench {
namespace {

struct Side {
  std::string name;
  std::vector<std::string> argv;
  std::vector<double> seconds;
  std::vector<double> peaks;
};

// Runs the two sides `rounds` times each, swapping which goes first every
// round, after one unmeasured run of each that fills the caches. Reports the
// median times, the ratio of the first side to the second and both peaks.
void RunSideBySide(benchmark::State& state, Side first, Side second, int rounds) {
  for (auto _ : state) {
    for (Side* side : {&first, &second}) {
      if (!RunProbe(side->argv).ok) {
        state.SkipWithError((side->argv[0] + " did not draw its window").c_str());
        return;
      }
    }
    for (int round = 0; round < rounds; ++round) {
      Side* order[] = {&first, &second};
      if (round % 2) std::swap(order[0], order[1]);
      for (Side* side : order) {
        const ProbeRun run = RunProbe(side->argv);
        if (!run.ok) {
          state.SkipWithError((side->argv[0] + " did not draw its window").c_str());
          return;
        }
        side->seconds.push_back(run.seconds);
        side->peaks.push_back(run.peak_mib);
      }
    }
    state.SetIterationTime(Median(first.seconds));
  }
  const double first_time = Median(first.seconds);
  const double second_time = Median(second.seconds);
  state.counters[first.name + "_ms"] = first_time * 1e3;
  state.counters[second.name + "_ms"] = second_time * 1e3;
  state.counters["ratio"] = first_time / second_time;
  state.counters[first.name + "_peak_MiB"] = Median(first.peaks);
  state.counters[second.name + "_peak_MiB"] = Median(second.peaks);
}

std::string Probe(const char* name) { return OwnFolder() + name; }

// The starter library lies in ruvocode/ beside the probes.
void BM_StartupAgainstBareWindow(benchmark::State& state) {
  RunSideBySide(state, {"tavuno", {Probe("window_probe_form")}, {}, {}},
                {"bare", {Probe("window_probe_bare")}, {}, {}}, 15);
}

// For comparison: the bare window drawing the same installation guide.
void BM_StartupAgainstBareWindowWithGuide(benchmark::State& state) {
  RunSideBySide(state, {"tavuno", {Probe("window_probe_form")}, {}, {}},
                {"bare", {Probe("window_probe_bare"), OwnFolder(), "--guide"}, {}, {}}, 15);
}

// For comparison: the bare window showing the design's captions, each in the
// design's font, as plain GTK labels and buttons.
void BM_StartupAgainstBareWindowWithDesignFonts(benchmark::State& state) {
  RunSideBySide(state, {"tavuno", {Probe("window_probe_form")}, {}, {}},
                {"bare", {Probe("window_probe_bare"), OwnFolder(), "--design-fonts"}, {}, {}}, 15);
}

void BM_StartupWith10000Exercises(benchmark::State& state) {
  testing::TempDir full;
  testing::TempDir empty;
  std::filesystem::create_directory(full.path() / "ruvocode");
  std::filesystem::create_directory(empty.path() / "ruvocode");
  for (int i = 0; i < 10000; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "ruvocode/练习%05d", i);
    testing::WriteFile(full / name, "for i in range(" + std::to_string(i) + "):\n    print(i)\n");
  }
  RunSideBySide(state, {"full", {Probe("window_probe_form"), full.path().string() + "/"}, {}, {}},
                {"empty", {Probe("window_probe_form"), empty.path().string() + "/"}, {}, {}}, 10);
}

}  // namespace
}  // namespace tavuno::bench

int main(int argc, char** argv) {
  tavuno::bench::RerunUnderOwnXvfbWithoutDisplay(argc, argv);
  return tavuno::bench::RunSideBySideBenchmarks(
      argc, argv,
      {{"BM_StartupAgainstBareWindow", &tavuno::bench::BM_StartupAgainstBareWindow},
       {"BM_StartupAgainstBareWindowWithGuide",
        &tavuno::bench::BM_StartupAgainstBareWindowWithGuide},
       {"BM_StartupAgainstBareWindowWithDesignFonts",
        &tavuno::bench::BM_StartupAgainstBareWindowWithDesignFonts},
       {"BM_StartupWith10000Exercises", &tavuno::bench::BM_StartupWith10000Exercises}});
}
