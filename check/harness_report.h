#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/drawing.h"

namespace tavuno {

// A Python error that ended a program.
struct PythonError {
  // The exception's class, e.g. "NameError"; empty for an end that Python
  // did not report, or the kind below.
  std::string type;
  // Python's last line of the traceback, e.g. "NameError: name 'x' is not
  // defined".
  std::string message;
  // The line in the pupil's file; 0 when the error came from no line of it.
  int line = 0;
  bool operator==(const PythonError&) const = default;
};

// Python reported an error that was not read: the report was too long.
inline constexpr char kUnreadError[] = "UnreadError";
// The program wrote to the channel of the harness's report, or ended in a
// way that the report it left does not match: nothing it reported counts.
inline constexpr char kForgedReportError[] = "ForgedReport";

// What the harness found besides the program's output.
struct HarnessReport {
  // False when no report came, or none the harness could have written: the
  // program ended its own process or was killed before its end.
  bool written = false;
  // The program asked for more answers than the run had, and was stopped
  // there as if the pupil had closed it.
  bool answers_ran_out = false;
  // The program asked for an answer. Unless a report says it did not, it
  // may have.
  bool read_input = true;
  std::optional<PythonError> error;
  Drawing drawing;
};

// What a run left on the channel of the harness's report, as the harness's
// server passed it on.
struct SentReport {
  // Anything came at all.
  bool sent = false;
  // More came than was kept: nothing of it is read.
  bool cut = false;
  // What was read of it: not `written` when it is no report the harness
  // writes.
  HarnessReport report;
};

// Reads the harness's JSON report. A report that is missing (the program
// ended the process itself) or unreadable (the program wrote over it) gives
// an empty report that is not `written`.
HarnessReport ParseHarnessReport(std::string_view json);

}  // namespace tavuno
