#include "check/check_run.h"

#include <exception>
#include <utility>

#include "base/callback_guard.h"
#include "check/check_runner.h"
#include "check/x_server.h"
#include "process/child_process.h"

namespace tavuno {
namespace {

// A server is up in a few milliseconds; one that is not within this has
// failed, and its program runs without a display.
constexpr guint kServerStartLimitMs = 10 * 1000;

CheckRunEnd CancelledEnd() {
  CheckRunEnd end;
  end.cancelled = true;
  return end;
}

CheckRunEnd NoSandbox(const std::string& problem) {
  CheckResult missing;
  missing.verdict = SandboxMissingVerdict(problem);
  CheckRunEnd end;
  end.result = std::move(missing);
  return end;
}

}  // namespace

template <typename Step>
void CheckRun::Guarded(Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    CheckRunEnd end;
    end.error = error.what();
    Finish(std::move(end));
  } catch (...) {
    CheckRunEnd end;
    end.error = "Unknown error";
    Finish(std::move(end));
  }
}

CheckRun::CheckRun(CheckRunner& runner, std::string pupil, std::optional<std::string> reference)
    : runner_(runner), pupil_(std::move(pupil)), reference_(std::move(reference)) {}

CheckRun::~CheckRun() {
  if (deliver_source_) g_source_remove(deliver_source_);
  StopWatchingXServers();
  // Their ends still come, and find this object gone.
  if (programs_running_ > 0) runner_.CancelAll();
}

void CheckRun::Start(EndCallback on_end, std::function<void(CheckStep)> on_step) {
  if (started_) return;
  started_ = true;
  on_end_ = std::move(on_end);
  on_step_ = std::move(on_step);
  Guarded([this] { Probe(); });
}

void CheckRun::Cancel() {
  if (!started_ || cancelled_ || end_) return;
  cancelled_ = true;
  // Each of these finishes the check once what it ends has ended.
  if (step_child_) {
    step_child_->Cancel();
    return;
  }
  if (programs_running_ > 0) {
    runner_.CancelAll();
    return;
  }
  // Starting X servers or judging: nothing is waited for.
  Finish(CancelledEnd());
}

bool CheckRun::Enter(CheckStep step) {
  // It may cancel the check, which has then finished.
  if (on_step_) on_step_(step);
  return !end_;
}

void CheckRun::Probe() {
  OnceForTheRunner(
      CheckStep::kProbe, runner_.Probed(),
      [this](std::function<void()> then) { return runner_.StartProbe(std::move(then)); },
      &CheckRun::PrepareHarness);
}

void CheckRun::PrepareHarness() {
  if (std::optional<std::string> problem = runner_.SandboxProblem())
    return Finish(NoSandbox(*problem));
  OnceForTheRunner(
      CheckStep::kHarness, runner_.HarnessPrepared(),
      [this](std::function<void()> then) { return runner_.StartHarness(std::move(then)); },
      &CheckRun::StartXServers);
}

void CheckRun::OnceForTheRunner(
    CheckStep step, bool done,
    const std::function<std::unique_ptr<ChildProcess>(std::function<void()>)>& start,
    void (CheckRun::*next)()) {
  if (!done) {
    if (!Enter(step)) return;
    step_child_ = start([this, next] {
      Guarded([this, next] {
        step_child_.reset();
        if (cancelled_) return Finish(CancelledEnd());
        (this->*next)();
      });
    });
    if (step_child_) return;
  }
  (this->*next)();
}

void CheckRun::StartXServers() {
  if (std::optional<std::string> problem = runner_.SandboxProblem())
    return Finish(NoSandbox(*problem));
  if (!NeedsDisplay(pupil_) && !(reference_ && NeedsDisplay(*reference_))) return RunPrograms();
  if (!Enter(CheckStep::kXServers)) return;
  x_servers_wanted_ = reference_ ? 2 : 1;
  x_servers_ = runner_.TakeXServers(x_servers_wanted_);
  // Servers started ahead are up already; a new one tells of its socket.
  for (const std::unique_ptr<XServer>& server : x_servers_)
    server->WhenChanged([this] { LookAtXServers(false); });
  x_servers_timer_ = g_timeout_add(kServerStartLimitMs, &CheckRun::XServersAtLimit, this);
  LookAtXServers(false);
}

gboolean CheckRun::XServersAtLimit(gpointer data) {
  auto* self = static_cast<CheckRun*>(data);
  self->x_servers_timer_ = 0;
  self->LookAtXServers(true);
  return G_SOURCE_REMOVE;
}

void CheckRun::StopWatchingXServers() {
  for (const std::unique_ptr<XServer>& server : x_servers_) server->WhenChanged(nullptr);
  if (x_servers_timer_) g_source_remove(x_servers_timer_);
  x_servers_timer_ = 0;
}

void CheckRun::LookAtXServers(bool at_limit) {
  bool settled = true;
  for (const std::unique_ptr<XServer>& server : x_servers_)
    settled = settled && (server->Ready() || !server->Running());
  if (!settled && !at_limit) return;
  StopWatchingXServers();
  CheckRun* const self = this;
  Guarded([self] {
    // A program whose server did not start runs without one.
    const auto ready = [self](std::size_t index) -> std::optional<XServerFiles> {
      if (index >= self->x_servers_.size() || !self->x_servers_[index]->Ready())
        return std::nullopt;
      return self->x_servers_[index]->Files();
    };
    self->displays_.pupil = ready(0);
    self->displays_.reference = ready(1);
    self->RunPrograms();
  });
}

void CheckRun::RunPrograms() {
  if (!Enter(CheckStep::kRunning)) return;
  session_ = std::make_unique<CheckSession>(pupil_, reference_, runner_.HostSettings(), displays_);
  const StartProgram start_in_runner = runner_.StartFunction();
  const std::weak_ptr<bool> alive = alive_;
  // Counted, so that a cancelled check ends once its last program has.
  const StartProgram start = [this, start_in_runner, alive](
                                 const ProgramStart& program,
                                 std::function<void(ProgramEnd)> on_end) {
    ++programs_running_;
    start_in_runner(program, [this, alive, on_end](ProgramEnd end) {
      if (alive.expired()) return;
      --programs_running_;
      Guarded([&] {
        if (!cancelled_) on_end(std::move(end));
        ProgramEnded();
      });
    });
  };
  // Throws when the programs' files cannot be made; then nothing started.
  session_->Start(start, [this](CheckResult result) {
    CheckRunEnd end;
    end.result = std::move(result);
    Finish(std::move(end));
  });
}

void CheckRun::ProgramEnded() {
  if (programs_running_ > 0 || end_) return;
  if (cancelled_) return Finish(CancelledEnd());
  if (session_ && session_->Judging()) Enter(CheckStep::kJudging);
}

void CheckRun::Finish(CheckRunEnd end) {
  if (end_) return;
  end_ = std::move(end);
  // Nothing more is begun; the rest ends on the way to the callback.
  StopWatchingXServers();
  deliver_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &CheckRun::Deliver, this, nullptr);
}

gboolean CheckRun::Deliver(gpointer data) {
  auto* self = static_cast<CheckRun*>(data);
  RunGuarded("end of a check", [&] {
    self->deliver_source_ = 0;
    // A verdict still being judged is dropped with its session.
    self->session_.reset();
    // The check's servers are used up; those for the next are started
    // once this one no longer needs the processor.
    if (self->x_servers_wanted_ > 0) {
      self->x_servers_.clear();
      self->runner_.StartXServersAhead(self->x_servers_wanted_);
    }
    EndCallback on_end = std::move(self->on_end_);
    CheckRunEnd end = std::move(*self->end_);
    // It may destroy this object: nothing of it is touched after.
    if (on_end) on_end(std::move(end));
  });
  return G_SOURCE_REMOVE;
}

}  // namespace tavuno
