#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

struct CommandResult {
  // Started and ended with exit status 0.
  bool success = false;
  std::string output;
};

struct RunOptions {
  // When set, the program runs in a process group of its own, and the whole
  // group is ended once the limit has passed.
  std::optional<std::chrono::milliseconds> time_limit;
  // Names of environment variables the program does not inherit.
  std::vector<std::string> withheld_variables;
};

// Starts the program named by the first word with the other words as its
// arguments (no shell), with the caller's environment (less the withheld
// variables) and current directory, waits for its end and returns what it
// wrote to standard output. Standard error is drained and dropped. A program
// that cannot be found or started gives success false and throws nothing.
CommandResult RunCommand(std::string_view command_line, const RunOptions& options = {});
CommandResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The path that exec would start for `program`: the program itself when it
// names an existing file, otherwise the first match in PATH; empty if none.
std::string FindProgram(const std::string& program);

}  // namespace tavuno
