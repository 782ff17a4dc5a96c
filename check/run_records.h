#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/harness_report.h"
#include "check/run_outcome.h"

namespace tavuno {

// One run of a program as the harness's server told it: how it ended, what
// it printed and what its program reported.
struct RunRecord {
  ProgramEnd end;
  SentReport report;
};

// Splits what the sandbox printed (`server.output`), one JSON object a line,
// into `runs` records. A run the server never told of did not run: it is
// not started, or timed out when the whole sandbox ran out of time. What
// the server sends is checked as closely as anything a pupil's program
// could forge: from the first line that is not one whole record, with
// every member of its own once and an index not told before, nothing more
// is read.
std::vector<RunRecord> SplitRuns(const ProgramEnd& server, std::size_t runs);

// The bytes a run printed, from the text the server sent them as: there
// each byte that is not part of UTF-8 is a lone surrogate (U+DC80 to
// U+DCFF, as Python's "surrogateescape" makes them).
std::string BytesFromServerText(std::string_view text);

}  // namespace tavuno
