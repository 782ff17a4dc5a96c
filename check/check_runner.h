#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/check_session.h"
#include "check/sandbox_command.h"
#include "check/x_server.h"

namespace tavuno {

class ChildProcess;
class RunFolder;

// What checks share for as long as the program runs: whether a sandbox can
// be made here (the probe, asked once), the harness compiled ahead (once),
// X servers started ahead for the next check that draws, and the programs
// of the check that runs, each a child process on the GLib main loop. One
// check (CheckRun) at a time uses it; it drives the steps, and this keeps
// what they found.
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

  // The probe's answer is known.
  bool Probed() const { return probe_answer_.has_value(); }
  // Starts the probe, and finds where programs' memory groups go; `then`
  // runs from the main loop once it has ended, never when the returned
  // child is destroyed first. A probe cancelled or destroyed gives no
  // answer, so that the next check asks again. Null, with the answer known
  // at once, when no probe could start.
  std::unique_ptr<ChildProcess> StartProbe(std::function<void()> then);

  // The harness is ready to run in a sandbox (or cannot be made ready).
  bool HarnessPrepared() const { return harness_prepared_; }
  // Writes the seccomp filter and the harness into a folder of their own
  // and starts compiling the harness; `then` as for StartProbe. The harness
  // stays source where Python cannot compile it here. Null, prepared at
  // once, when there is nothing to wait for.
  std::unique_ptr<ChildProcess> StartHarness(std::function<void()> then);

  // Why programs cannot run safely here, none when they can; known once
  // the probe has answered and the harness is prepared.
  std::optional<std::string> SandboxProblem() const;
  // The settings of this host, without the program or a display.
  const SandboxSettings& HostSettings() const { return host_; }

  // `count` X servers never used before: those started ahead first, then
  // fresh ones, side by side; fewer when a server cannot start. Each may
  // still be starting.
  std::vector<std::unique_ptr<XServer>> TakeXServers(std::size_t count);
  // Has servers started for the next check that draws, so that it need not
  // wait.
  void StartXServersAhead(std::size_t count);

 private:
  struct Program;

  SandboxSettings host_;
  // The probe's answer: why no sandbox can be made, or none.
  std::optional<std::optional<std::string>> probe_answer_;
  bool harness_prepared_ = false;
  // Set when the harness could not be guarded by the filter.
  bool unguarded_ = false;
  std::list<std::unique_ptr<Program>> programs_;
  std::unique_ptr<RunFolder> harness_folder_;
  // Where each program gets a memory control group of its own; none where
  // the pupil's session offers no such place.
  std::optional<std::string> memory_parent_;
  // Started ahead; none has had a client yet.
  std::vector<std::unique_ptr<XServer>> spare_x_servers_;
};

}  // namespace tavuno
