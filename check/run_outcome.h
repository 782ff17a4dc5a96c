#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/drawing.h"
#include "check/harness_report.h"

namespace tavuno {

// How a sandboxed program ended, as the layer that started it saw it.
struct ProgramEnd {
  // False when the program could not be started at all.
  bool started = true;
  // Ended by itself with `exit_status`; otherwise killed by `signal` or
  // ended from here.
  bool exited = false;
  int exit_status = -1;
  int signal = 0;
  // Ended because its wall-clock time was up.
  bool timed_out = false;
  std::string output;
  // More was printed than was kept.
  bool output_cut = false;
  // Standard error: Python's traceback, for the pupil to read.
  std::string error_output;
};

// One run of one program, ready to be compared.
struct RunOutcome {
  std::string output;
  bool output_cut = false;
  // Stopped by the CPU or the wall-clock limit.
  bool time_limit = false;
  // Python's error; or, when the harness did not end the run (the program
  // ended its own process or was killed), how it ended, with no type; or,
  // when a report came that the harness did not write, kForgedReportError.
  // Such a run never counts as clean.
  std::optional<PythonError> error;
  std::string error_output;
  Drawing drawing;
  bool answers_ran_out = false;
  // Asked for an answer; true unless the harness said it did not.
  bool read_input = true;
};

// The statuses a run ends with when the harness ended it and wrote its
// report: only then does the report count.
inline constexpr int kHarnessFinished = 90;
inline constexpr int kHarnessFinishedWithError = 91;

// Puts together what the program printed, how it ended and what the harness
// reported (empty when it wrote none). How the run ended, which the
// program cannot forge, decides whether it failed; the report adds what
// Python said and what was drawn only when it is whole and matches that
// end. A report on a run that ended its own process, or one that does not
// match the end, makes the run fail as forged. A report cut short (a
// drawing of very many items) adds nothing.
RunOutcome InterpretRun(const ProgramEnd& end, SentReport report);
// The same for a report as the program wrote it: `report_json`, or what
// was kept of it when it was `cut`.
RunOutcome InterpretRun(const ProgramEnd& end, std::string_view report_json, bool cut = false);

}  // namespace tavuno
