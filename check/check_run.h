#pragma once

#include <glib.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/check_session.h"

namespace tavuno {

class CheckRunner;
class ChildProcess;
class XServer;

// The steps of a check, in the order they come; the first two only for the
// runner's first check (and again after one of them was cancelled), the X
// servers only when a program draws.
enum class CheckStep { kProbe, kHarness, kXServers, kRunning, kJudging };

// How a check ended: exactly one of the three.
struct CheckRunEnd {
  bool cancelled = false;
  // The verdict and every run; a check that found no sandbox has only the
  // verdict.
  std::optional<CheckResult> result;
  // What went wrong on the way, such as the programs' files that could not
  // be made, for the error box.
  std::optional<std::string> error;
};

// One check from the click to its verdict, on the GLib main loop: nothing
// in it waits, each step begins from the end of the one before.
//   1. the sandbox probe, once for the runner, its answer kept there;
//   2. the harness and its seccomp filter, made once for the runner;
//   3. when a program draws, an X server for each program (those the
//      runner started ahead first), until each takes clients;
//   4. the session: each program's runs in a sandbox of its own;
//   5. the verdict, judged on a thread of its own.
// A run of one program (the run window) would take steps 1 to 3 from the
// same runner and its own last step.
//
// This object is the cancel handle. Cancel ends whatever step runs; the
// end callback then comes once everything the check started has ended,
// with `cancelled`. Destroying the object ends it all the same, and then
// the callback never comes: so the window, which owns it, never hears of a
// check after it has gone. (A GCancellable would only be handed on: every
// step is a child process, ended by its own Cancel, or a source of the
// main loop, ended by removing it.)
class CheckRun {
 public:
  using EndCallback = std::function<void(CheckRunEnd)>;

  // `reference` none: the pupil's program runs alone. The runner must
  // outlive this object.
  CheckRun(CheckRunner& runner, std::string pupil, std::optional<std::string> reference);
  ~CheckRun();
  CheckRun(const CheckRun&) = delete;
  CheckRun& operator=(const CheckRun&) = delete;

  // Takes the first step; once per object. `on_end` runs exactly once, from
  // the main loop, never from within Start or Cancel; it may destroy this
  // object. `on_step` hears each step as it begins.
  void Start(EndCallback on_end, std::function<void(CheckStep)> on_step = nullptr);
  // Ends the step that runs. Nothing after it is started.
  void Cancel();
  bool Cancelled() const { return cancelled_; }

  // Where each program draws, from the X servers' step on.
  const CheckDisplays& Displays() const { return displays_; }

 private:
  void Probe();
  void PrepareHarness();
  // A step the runner takes once for all its checks (`done` once taken):
  // started here when it is still to come, then `next`.
  void OnceForTheRunner(
      CheckStep step, bool done,
      const std::function<std::unique_ptr<ChildProcess>(std::function<void()>)>& start,
      void (CheckRun::*next)());
  void StartXServers();
  // The step ends when each server takes clients or has ended, or at the
  // limit, when those not up are done without.
  void LookAtXServers(bool at_limit);
  static gboolean XServersAtLimit(gpointer self);
  void StopWatchingXServers();
  void RunPrograms();
  void ProgramEnded();
  // Runs a step; an error in it ends the check with that error, which
  // would otherwise leave it waiting for an end that never comes.
  template <typename Step>
  void Guarded(Step&& step);
  void Finish(CheckRunEnd end);
  static gboolean Deliver(gpointer self);
  // Tells of the step; false when that cancelled the check.
  bool Enter(CheckStep step);

  CheckRunner& runner_;
  std::string pupil_;
  std::optional<std::string> reference_;
  EndCallback on_end_;
  std::function<void(CheckStep)> on_step_;
  bool started_ = false;
  bool cancelled_ = false;
  // The probe or the harness's compiling, while it runs.
  std::unique_ptr<ChildProcess> step_child_;
  std::vector<std::unique_ptr<XServer>> x_servers_;
  // As many as the programs that run: the runner starts as many for the
  // next check.
  std::size_t x_servers_wanted_ = 0;
  CheckDisplays displays_;
  guint x_servers_timer_ = 0;
  std::unique_ptr<CheckSession> session_;
  // The session's programs that have started and not yet ended.
  int programs_running_ = 0;
  // Gone with this object: a program's end that comes later finds it so.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::optional<CheckRunEnd> end_;
  guint deliver_source_ = 0;
};

}  // namespace tavuno
