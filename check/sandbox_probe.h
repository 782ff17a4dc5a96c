#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/sandbox_command.h"

namespace tavuno {

// The command that shows whether a sandbox can be made here: `true` run in
// an empty one.
std::vector<std::string> SandboxProbeArgv(const SandboxSettings& settings);

// How the probe went, as the layer that started it saw it.
struct SandboxProbeEnd {
  bool bwrap_found = false;
  bool started = false;
  bool exited = false;
  int exit_status = -1;
  // What bwrap said on standard error.
  std::string error_output;
};

// Why no program can run safely here and what the teacher or administrator
// does about it, in Chinese; none when the probe ran.
std::optional<std::string> SandboxProblem(const SandboxProbeEnd& probe);

}  // namespace tavuno
