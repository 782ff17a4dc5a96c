#include "classroom/hand_in_processes.h"

#include <cstdio>

#include "base/callback_guard.h"
#include "base/line_trim.h"

namespace tavuno {
namespace {

// Enough for SQLite's reason and the file's name.
constexpr std::size_t kKeptReason = 4096;

}  // namespace

ChildOptions HandInChildOptions(std::vector<std::string> command,
                                const std::vector<std::string>& arguments) {
  ChildOptions options;
  options.argv = std::move(command);
  options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
  options.output_limit = 0;
  options.error_limit = kKeptReason;
  return options;
}

std::string HandInFailureReason(const ChildResult& result) {
  return result.exited ? std::string(TrimLine(result.error))
                       : "ended by signal " + std::to_string(result.signal);
}

HandInProcesses::HandInProcesses(HandInProcessSettings settings) : settings_(std::move(settings)) {}

HandInProcesses::~HandInProcesses() { LeaveRunning(); }

void HandInProcesses::Start() {
  if (closed_) return;
  if (running_) {
    wanted_again_ = true;
    // Each hand-in the stuck one keeps from starting is one that failed.
    if (overdue_) Failed(NotAnswering());
    return;
  }
  Launch();
}

void HandInProcesses::StartLast() {
  if (closed_) return;
  closed_ = true;
  wanted_again_ = false;
  LeaveRunning();
  if (Launch()) LeaveRunning();
}

bool HandInProcesses::Launch() {
  if (settings_.command.empty()) {
    Failed("no program to hand in with");
    return false;
  }
  running_ = std::make_unique<ChildProcess>();
  if (!running_->Start(HandInChildOptions(settings_.command, settings_.arguments),
                       [this](ChildResult result) { Ended(result); })) {
    running_.reset();
    Failed("the hand-in program " + settings_.command.front() + " did not start");
    return false;
  }
  limit_timer_ =
      g_timeout_add(static_cast<guint>(settings_.time_limit.count()), &LimitPassed, this);
  return true;
}

void HandInProcesses::Ended(const ChildResult& result) {
  // Left to finish by itself: whatever comes of it is no longer ours.
  if (result.abandoned) return;
  if (limit_timer_) g_source_remove(limit_timer_);
  limit_timer_ = 0;
  running_.reset();
  const bool counted = overdue_;
  overdue_ = false;
  if (result.exited && result.exit_status == 0) {
    failures_in_a_row_ = 0;
  } else if (!counted) {
    const std::string reason = HandInFailureReason(result);
    Failed(result.exited ? reason : "the hand-in " + reason);
  }
  if (wanted_again_) {
    wanted_again_ = false;
    Launch();
  }
}

gboolean HandInProcesses::LimitPassed(gpointer self_pointer) {
  RunGuarded("hand-in time limit", [&] {
    auto* self = static_cast<HandInProcesses*>(self_pointer);
    self->limit_timer_ = 0;
    self->overdue_ = true;
    // On a server that stopped answering the kill takes effect only once it
    // answers or the share is gone; till then the process holds nothing of
    // ours, and no second one starts to get stuck beside it.
    self->running_->Kill();
    self->Failed(self->NotAnswering());
  });
  return G_SOURCE_REMOVE;
}

std::string HandInProcesses::NotAnswering() const {
  return "the class folder did not answer for " +
         std::to_string(settings_.time_limit.count() / 1000) + " s";
}

void HandInProcesses::Failed(const std::string& reason) {
  std::fprintf(stderr, "tavuno: progress not handed in: %s\n", reason.c_str());
  // At closing, the one who would be told is on the way out.
  if (closed_) return;
  if (++failures_in_a_row_ == kFailuresToTell && settings_.on_failing) settings_.on_failing();
}

void HandInProcesses::LeaveRunning() {
  if (limit_timer_) g_source_remove(limit_timer_);
  limit_timer_ = 0;
  overdue_ = false;
  if (running_) running_->Abandon();
  running_.reset();
}

}  // namespace tavuno
