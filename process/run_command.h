#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process/child_environment.h"

namespace tavuno {

struct CommandResult {
  // Started and ended with exit status 0.
  bool success = false;
  bool started = false;
  // The exit status when the program ended by itself; -1 when it was killed
  // or never started.
  int exit_status = -1;
  // The wait was ended from outside (WaitControl) before the program ended.
  bool cancelled = false;
  // What the program wrote to standard output, when it was asked for.
  std::string output;
};

class ChildProcess;

// Lets code outside a wait end it: a key, the window being closed.
class WaitControl {
 public:
  WaitControl() = default;
  WaitControl(const WaitControl&) = delete;
  WaitControl& operator=(const WaitControl&) = delete;

  // Ends the program with its whole process group, and then the wait.
  void Cancel();
  // Ends the wait at once and leaves the program running.
  void Abandon();
  // Kills the program's group on the spot, for the last moments of the
  // process, when no main loop will run again.
  void KillNow();
  bool Waiting() const { return child_ != nullptr; }

 private:
  friend class WaitScope;
  ChildProcess* child_ = nullptr;
};

struct RunOptions {
  // When set, the whole process group is ended once the limit has passed.
  std::optional<std::chrono::milliseconds> time_limit;
  // Names of environment variables the program does not inherit, besides
  // the AI key, which no started program gets.
  std::vector<std::string> withheld_variables;
  // Whether standard output is kept for the caller. Otherwise both streams
  // are read and dropped, so a program that prints without end costs no
  // memory.
  bool capture_output = true;
  // Where the wait can be ended from; may be null.
  WaitControl* control = nullptr;
};

// Starts the program named by the first word with the other words as its
// arguments (no shell), in the caller's current directory, as a ChildProcess,
// and waits for its end on the GLib main loop of the default context, so a
// window keeps drawing meanwhile. Standard input is at its end at once;
// standard error is drained and dropped. A program that cannot be found or
// started gives success false and throws nothing.
CommandResult RunCommand(std::string_view command_line, const RunOptions& options = {});
CommandResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace tavuno
