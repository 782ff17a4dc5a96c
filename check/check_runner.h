#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "check/check_session.h"
#include "check/sandbox_command.h"

namespace tavuno {

class ChildProcess;
class RunFolder;

// Starts a check's programs as child processes on the GLib main loop, and
// keeps what a check needs for as long as the program runs: whether a
// sandbox can be made here (found out once) and the check's own X server
// (started when a drawing first needs it, ended with this object).
class CheckRunner {
 public:
  CheckRunner();
  ~CheckRunner();
  CheckRunner(const CheckRunner&) = delete;
  CheckRunner& operator=(const CheckRunner&) = delete;

  // For CheckSession::Start: each program as a ChildProcess with the
  // check's wall-clock and output limits.
  StartProgram StartFunction();
  // Ends every program still running; each still reports its end.
  void CancelAll();
  bool AnyRunning() const;

  // Why programs cannot run safely here, none when they can. The first
  // call runs the probe and, when a sandbox can be made, compiles the
  // harness for it, waiting on the main loop; later calls repeat its
  // answer.
  std::optional<std::string> SandboxProblemHere();
  // The settings of this host, without the program or a display.
  const SandboxSettings& HostSettings() const { return host_; }

  // The display number of the check's own X server, started on the first
  // call (waiting on the main loop until it takes clients); none when it
  // cannot start.
  std::optional<int> PrivateDisplay();

 private:
  struct Program;
  void Forget(Program* program);
  // The seccomp filter for every run, and the harness compiled ahead, into
  // a folder of their own; the harness stays source when Python cannot
  // compile it here. False when the filter could not be made.
  bool PrepareHarness();

  SandboxSettings host_;
  std::optional<std::optional<std::string>> sandbox_problem_;
  std::list<std::unique_ptr<Program>> programs_;
  std::unique_ptr<ChildProcess> x_server_;
  std::unique_ptr<RunFolder> harness_folder_;
  std::optional<int> display_;
  // Where each program gets a memory control group of its own; none where
  // the pupil's session offers no such place.
  std::optional<std::string> memory_parent_;
};

// The lowest display number from `first` on that no X server on this host
// holds (neither a lock file nor a socket).
int FreeDisplayNumber(int first = 50);

}  // namespace tavuno
