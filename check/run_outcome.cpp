#include "check/run_outcome.h"

#include <csignal>
#include <string>

namespace tavuno {
namespace {

// bwrap ends with 128 + the signal that killed the program inside.
constexpr int kKilledBySignal = 128;

bool CpuLimitSignal(int signal) { return signal == SIGXCPU || signal == SIGKILL; }

PythonError Forged() {
  return {kForgedReportError, "程序改写了检查用的报告，这次运行的结果不算数", 0};
}

// A run that the harness did not end: it reports nothing of its own.
PythonError UnreportedEnd(const ProgramEnd& end) {
  std::string how = end.exited ? "进程自己结束了（退出码 " + std::to_string(end.exit_status) + "）"
                               : "被信号 " + std::to_string(end.signal) + " 停止了";
  return PythonError{"", "程序没有正常运行到最后：" + how, 0};
}

}  // namespace

RunOutcome InterpretRun(const ProgramEnd& end, SentReport sent) {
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
  const bool finished = end.exited && (end.exit_status == kHarnessFinished ||
                                       end.exit_status == kHarnessFinishedWithError);
  if (!finished) {
    // Killed, it may have been while the harness wrote: what that left is
    // no report of the program's own.
    outcome.error = !end.exited || !sent.sent ? UnreportedEnd(end) : Forged();
    return outcome;
  }
  const bool failed = end.exit_status == kHarnessFinishedWithError;
  if (sent.cut) {
    if (failed)
      outcome.error =
          PythonError{kUnreadError, "程序出错了，但它画得太多，检查没能读完出错的信息", 0};
    return outcome;
  }
  HarnessReport& report = sent.report;
  if (!report.written || report.error.has_value() != failed) {
    outcome.error = Forged();
    return outcome;
  }
  outcome.error = std::move(report.error);
  outcome.read_input = report.read_input;
  outcome.drawing = std::move(report.drawing);
  outcome.answers_ran_out = report.answers_ran_out;
  return outcome;
}

RunOutcome InterpretRun(const ProgramEnd& end, std::string_view report_json, bool cut) {
  SentReport sent;
  sent.sent = !report_json.empty();
  sent.cut = cut;
  if (!cut) sent.report = ParseHarnessReport(report_json);
  return InterpretRun(end, std::move(sent));
}

}  // namespace tavuno
