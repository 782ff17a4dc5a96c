// A check of each starter against running the same two programs with the
// same answers directly with `python3 -I`, side by side in one benchmark so
// that their ratio, not their times, is the figure. The drawing starters'
// checks get X servers as the window's do, fresh for each program; the
// direct runs share one plain Xvfb started once.
//
// The direct runs get what the check gives every program and costs nothing
// to give: instant turtle animation, no waiting in time.sleep or in the
// window's main loop. What is left is the sandbox, the harness and the
// comparing.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/check_run.h"
#include "check/check_runner.h"
#include "check/check_session.h"
#include "check/test_inputs.h"
#include "process/child_process.h"
#include "tests/check/sandbox_runner.h"

namespace tavuno {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kNoWaiting[] =
    "import time\n"
    "time.sleep = lambda seconds: None\n";

constexpr char kInstantDrawing[] =
    "import turtle\n"
    "def _return_at_once(*args, **kwargs): pass\n"
    "turtle.done = turtle.mainloop = turtle.exitonclick = _return_at_once\n"
    "turtle.TurtleScreen.mainloop = _return_at_once\n"
    "turtle._Screen.exitonclick = _return_at_once\n"
    "turtle.Screen().tracer(0, 0)\n";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The one runner of the whole benchmark, as the window keeps one: the probe
// is paid for once, and X servers are started ahead as for the window.
CheckRunner& Runner() {
  static CheckRunner runner;
  return runner;
}

// Runs the main loop until `done` holds; it is set from one of the loop's
// own callbacks, so the blocking turn that ran it returns.
void Wait(const bool& done) {
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

// A plain Xvfb for the direct runs, started once on a display number it
// picks itself; none when it does not start.
std::optional<int> DirectDisplay() {
  static testing::PrivateXServer server;
  return server.Display();
}

std::optional<CheckResult> Check(const std::string& program) {
  CheckRun run(Runner(), program, program);
  std::optional<CheckResult> result;
  bool ended = false;
  run.Start([&](CheckRunEnd end) {
    result = std::move(end.result);
    ended = true;
  });
  Wait(ended);
  return result;
}

// Why no program can run here, none when they can: the first check's
// probe, made once for the whole benchmark.
std::optional<std::string> SandboxProblemHere() {
  static const std::optional<std::string> problem = [] {
    const std::optional<CheckResult> result = Check("pass\n");
    if (!result) return std::optional<std::string>("the check did not end");
    if (result->verdict.kind == VerdictKind::kSandboxMissing)
      return std::optional<std::string>(result->verdict.reason);
    return std::optional<std::string>();
  }();
  return problem;
}

// Every run of the check, each program twice at once, as the check runs the
// pupil's and the reference side by side.
void RunDirectly(const std::string& program, const std::vector<Answers>& runs,
                 std::optional<int> display) {
  const std::string code = std::string(kNoWaiting) + (display ? kInstantDrawing : "") + program;
  for (const Answers& answers : runs) {
    std::string input;
    for (const std::string& answer : answers) input += answer + "\n";
    int pending = 2;
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int copy = 0; copy < 2; ++copy) {
      ChildOptions options;
      // The interpreter the sandbox runs, not whatever python3 PATH finds.
      options.argv = {"/usr/bin/python3", "-I", "-c", code};
      options.input = input;
      options.time_limit = std::chrono::seconds(10);
      options.output_limit = 1 << 20;
      options.error_limit = 1 << 20;
      if (display) options.extra_environment = {"DISPLAY=:" + std::to_string(*display)};
      children.push_back(std::make_unique<ChildProcess>());
      if (!children.back()->Start(std::move(options), [&pending](ChildResult) { --pending; }))
        --pending;
    }
    while (pending > 0) g_main_context_iteration(nullptr, TRUE);
  }
}

void CheckAgainstDirect(benchmark::State& state, const std::filesystem::path& starter) {
  if (std::optional<std::string> problem = SandboxProblemHere()) {
    state.SkipWithError(problem->c_str());
    return;
  }
  const std::string program = ReadFile(starter);
  std::optional<int> display;
  if (NeedsDisplay(program)) {
    display = DirectDisplay();
    if (!display) {
      state.SkipWithError("no X server for the direct runs");
      return;
    }
  }
  Clock::duration checking{}, direct{};
  std::size_t runs = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    std::optional<CheckResult> result = Check(program);
    const auto checked = Clock::now();
    if (!result || result->verdict.kind != VerdictKind::kSame) {
      state.SkipWithError("the starter did not check the same as itself");
      return;
    }
    // The runs the check made: one for a program that asks for nothing.
    runs = result->pupil.size();
    RunDirectly(program,
                std::vector<Answers>(result->inputs.begin(),
                                     result->inputs.begin() + static_cast<std::ptrdiff_t>(runs)),
                display);
    direct += Clock::now() - checked;
    checking += checked - started;
  }
  const double iterations = static_cast<double>(state.iterations());
  const double check_ms = std::chrono::duration<double, std::milli>(checking).count() / iterations;
  const double direct_ms = std::chrono::duration<double, std::milli>(direct).count() / iterations;
  state.counters["check_ms"] = check_ms;
  state.counters["direct_ms"] = direct_ms;
  state.counters["ratio"] = check_ms / direct_ms;
  state.counters["extra_ms"] = check_ms - direct_ms;
  state.counters["runs"] = static_cast<double>(runs);
}

}  // namespace
}  // namespace tavuno

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::filesystem::path> starters;
  for (const auto& entry : std::filesystem::directory_iterator(TAVUNO_SOURCE_DIR "/ruvocode"))
    if (entry.is_regular_file()) starters.push_back(entry.path());
  std::sort(starters.begin(), starters.end());
  for (const auto& starter : starters) {
    benchmark::RegisterBenchmark(
        ("BM_CheckAgainstDirect/" + starter.filename().string()).c_str(),
        [starter](benchmark::State& state) { tavuno::CheckAgainstDirect(state, starter); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
