#pragma once

#include <string_view>

namespace tavuno {

// The Python program (check/harness.py) that runs the pupil's file inside
// the sandbox, its arguments as HarnessCommand gives them. It starts each
// run as a fork of itself, set apart in namespaces of its own; answers
// input() and the input dialogs from the run's list, echoing each answer
// after its prompt; makes turtle drawing instant; and reports, for each run,
// how it ended, what it printed, and a JSON report of the program's error,
// its windows when it ends or waits for the pupil, and whether the answers
// ran out.
std::string_view HarnessProgram();

}  // namespace tavuno
