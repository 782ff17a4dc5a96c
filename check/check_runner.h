#pragma once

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

// The X servers of one check, one for each program, and where each
// program's sandbox finds its own. The servers end with this object, which
// then has those for the next check started, once this one no longer
// needs the processor.
class CheckXServers {
 public:
  CheckXServers() = default;
  CheckXServers(std::vector<std::unique_ptr<XServer>> servers, CheckDisplays displays,
                std::function<void()> then);
  CheckXServers(CheckXServers&& other) noexcept;
  CheckXServers& operator=(CheckXServers&&) = delete;
  ~CheckXServers();

  const CheckDisplays& Displays() const { return displays_; }
  const std::vector<std::unique_ptr<XServer>>& Servers() const { return servers_; }

 private:
  std::vector<std::unique_ptr<XServer>> servers_;
  CheckDisplays displays_;
  std::function<void()> then_;
};

// Starts a check's programs as child processes on the GLib main loop, and
// keeps what a check needs for as long as the program runs: whether a
// sandbox can be made here (found out once) and X servers started ahead
// for the next check that draws (ended with this object).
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
  // call runs the probe, finds where programs' memory groups go and, when
  // a sandbox can be made, compiles the harness for it, waiting on the main
  // loop; later calls repeat its answer.
  std::optional<std::string> SandboxProblemHere();
  // The settings of this host, without the program or a display.
  const SandboxSettings& HostSettings() const { return host_; }

  // When either program draws, a fresh X server for each, never used
  // before, waiting on the main loop until each takes clients; a program
  // whose server cannot start gets none. When the check's servers end,
  // servers for the next check that draws are started, so that it need not
  // wait.
  CheckXServers XServersFor(const std::string& pupil, const std::optional<std::string>& reference);

 private:
  struct Program;
  void Forget(Program* program);
  // The seccomp filter for every run, and the harness compiled ahead, into
  // a folder of their own; the harness stays source when Python cannot
  // compile it here. False when the filter could not be made.
  bool PrepareHarness();
  void StartXServersAhead(std::size_t count);

  SandboxSettings host_;
  std::optional<std::optional<std::string>> sandbox_problem_;
  std::list<std::unique_ptr<Program>> programs_;
  std::unique_ptr<RunFolder> harness_folder_;
  // Where each program gets a memory control group of its own; none where
  // the pupil's session offers no such place.
  std::optional<std::string> memory_parent_;
  // Started ahead; none has had a client yet.
  std::vector<std::unique_ptr<XServer>> spare_x_servers_;
};

}  // namespace tavuno
