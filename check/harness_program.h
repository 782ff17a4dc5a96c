#pragma once

#include <string_view>

namespace tavuno {

// The Python program (check/harness.py) that runs the pupil's file inside
// the sandbox. Its arguments: the report's path, the program's path, the
// seed for random, then the answers. It answers input() and the
// input dialogs from the list, echoing each answer after its prompt; makes
// turtle drawing instant; and writes a JSON report of the program's error,
// its windows when it ends or waits for the pupil, and whether the answers
// ran out.
std::string_view HarnessProgram();

}  // namespace tavuno
