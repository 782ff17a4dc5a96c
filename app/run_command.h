#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

class ProgramRun;

// Lets code outside a wait end it: a key, the window being closed.
class WaitControl {
 public:
  WaitControl() = default;
  WaitControl(const WaitControl&) = delete;
  WaitControl& operator=(const WaitControl&) = delete;

  // Ends the program (its whole process group, when it has one) and then
  // the wait.
  void Cancel();
  // Ends the wait at once and leaves the program running.
  void Abandon();
  // Kills the program's group on the spot, for the last moments of the
  // process, when no main loop will run again.
  void KillNow();
  bool Waiting() const { return run_ != nullptr; }

 private:
  friend class ProgramRun;
  ProgramRun* run_ = nullptr;
};

struct RunOptions {
  // When set, the whole process group is ended once the limit has passed.
  std::optional<std::chrono::milliseconds> time_limit;
  // The program gets a process group of its own (always so with a limit).
  bool own_group = false;
  // Names of environment variables the program does not inherit.
  std::vector<std::string> withheld_variables;
  // Whether standard output is kept for the caller. Otherwise both streams
  // are read and dropped, so a program that prints without end costs no
  // memory.
  bool capture_output = true;
  // Where the wait can be ended from; may be null.
  WaitControl* control = nullptr;
};

// Starts the program named by the first word with the other words as its
// arguments (no shell), in the caller's current directory, and waits for its
// end on the GLib main loop of the default context, so a window keeps
// drawing meanwhile. The program gets the caller's environment less the
// withheld variables and with PATH cleaned (see FindProgram), standard input
// at its end, and the default actions for SIGPIPE and SIGXFSZ. Standard
// error is drained and dropped. A program that cannot be found or started
// gives success false and throws nothing.
CommandResult RunCommand(std::string_view command_line, const RunOptions& options = {});
CommandResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The path that is started for `program`: a name with a "/" stands for
// itself; a bare name is sought only in the absolute folders of PATH, so a
// file of that name in the current folder is never started. Empty if none.
std::string FindProgram(const std::string& program);

// PATH with its empty, "." and relative entries left out; the usual system
// folders when PATH is not set. What every started program gets.
std::string CleanSearchPath();

// The environment every started program gets, as "NAME=value" entries: the
// caller's, less the withheld variables, with PATH cleaned.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& withheld);

// Between fork and exec: gives the program the default actions for SIGPIPE
// and SIGXFSZ, which this process may ignore for itself. Only
// async-signal-safe calls.
void RestoreDefaultSignals();

}  // namespace tavuno
