#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tavuno::bench {

// The window benchmarks draw real windows. Without a display they run again
// under an Xvfb of their own (tests/support/with-xvfb starts it with
// -noreset and -displayfd and stops it after), so `make bench` needs none.
// Returns only when a display is set.
inline void RerunUnderOwnXvfbWithoutDisplay(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return;
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    std::fprintf(stderr, "cannot find this program to run it under Xvfb\n");
    std::exit(1);
  }
  self[length] = '\0';
  std::vector<char*> command = {const_cast<char*>(TAVUNO_SOURCE_DIR "/tests/support/with-xvfb"),
                                self};
  for (int i = 1; i < argc; ++i) command.push_back(argv[i]);
  command.push_back(nullptr);
  ::execv(command[0], command.data());
  std::perror("with-xvfb");
  std::exit(1);
}

// Runs every benchmark of `runs` once: each times its two sides itself and
// reports them as counters.
inline int RunSideBySideBenchmarks(
    int argc, char** argv,
    std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>> runs) {
  for (const auto& [name, run] : runs) {
    benchmark::RegisterBenchmark(name, run)->UseManualTime()->Iterations(1)->Unit(
        benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tavuno::bench
