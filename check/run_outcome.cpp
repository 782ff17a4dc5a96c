#include "check/run_outcome.h"

#include <csignal>

namespace tavuno {
namespace {

// bwrap ends with 128 + the signal that killed the program inside.
constexpr int kKilledBySignal = 128;

bool CpuLimitSignal(int signal) { return signal == SIGXCPU || signal == SIGKILL; }

}  // namespace

RunOutcome InterpretRun(const ProgramEnd& end, std::string_view report_json) {
  RunOutcome outcome;
  outcome.output = end.output;
  outcome.output_cut = end.output_cut;
  outcome.error_output = end.error_output;
  // The CPU limit sends SIGXCPU at its soft value and SIGKILL at its hard
  // one; nothing else inside the sandbox kills the program.
  outcome.time_limit = end.timed_out || (!end.exited && CpuLimitSignal(end.signal)) ||
                       (end.exited && end.exit_status > kKilledBySignal &&
                        CpuLimitSignal(end.exit_status - kKilledBySignal));
  if (outcome.time_limit) return outcome;
  HarnessReport report = ParseHarnessReport(report_json);
  outcome.error = std::move(report.error);
  outcome.drawing = std::move(report.drawing);
  outcome.answers_ran_out = report.answers_ran_out;
  return outcome;
}

}  // namespace tavuno
