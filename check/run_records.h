#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/run_outcome.h"

namespace tavuno {

// One run of a program as the harness's server told it: how it ended, what
// it printed and the harness's JSON report.
struct RunRecord {
  ProgramEnd end;
  std::string report;
  // The report was longer than was kept, and is cut short.
  bool report_cut = false;
};

// Splits what the sandbox printed (`server.output`) into `runs` records. A
// run the server never told of did not run: it is not started, or timed
// out when the whole sandbox ran out of time. What the server sends is
// checked as closely as anything a pupil's program could forge.
std::vector<RunRecord> SplitRuns(const ProgramEnd& server, std::size_t runs);

}  // namespace tavuno
