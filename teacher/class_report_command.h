#pragma once

#include <string>
#include <vector>

namespace tavuno {

// tavuno --class-report [FOLDER] [--output FILE.html] [--open]: what follows
// --class-report. Returns the exit status: 0 when the report is written (and,
// with --open, opened), 1 when not, 2 when the command was used wrongly.
int RunClassReportCommand(const std::vector<std::string>& arguments);

}  // namespace tavuno
