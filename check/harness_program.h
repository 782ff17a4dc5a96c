#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tavuno {

class RunFolder;

// One Python file of the harness (check/harness/), which runs the pupil's
// file inside the sandbox, its arguments as HarnessCommand gives them.
struct HarnessFile {
  // The file's name, its module's name and ".py".
  std::string_view name;
  std::string_view source;
};

// Every file of the harness. harness_server.py, the one Python starts, starts
// each run as a fork of itself, set apart in namespaces of its own
// (harness_isolation.py), and sends for each run one JSON object
// (harness_json.py) on a line: how it ended, what it printed, and the
// program's JSON report as a string. The program's side (harness_run.py)
// answers input() and the input dialogs from the run's list, echoing each
// answer after its prompt; makes turtle drawing instant; and reports the
// program's error, its windows (harness_drawing.py) when it ends or waits
// for the pupil, and whether the answers ran out.
std::span<const HarnessFile> HarnessFiles();

// Writes every file of the harness, as source, into a new folder `name`
// in `folder`; returns that folder's path. Throws AppError when it cannot.
std::string WriteHarness(RunFolder& folder, std::string_view name);

}  // namespace tavuno
