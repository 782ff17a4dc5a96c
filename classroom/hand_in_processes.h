#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "process/child_process.h"

namespace tavuno {

struct HandInProcessSettings {
  // The program that hands in (RunHandInCommand) with its option, and the
  // arguments that say what and where (HandInArguments).
  std::vector<std::string> command;
  std::vector<std::string> arguments;
  // A hand-in still running after this is taken for one that failed (the
  // server has stopped answering) and is killed; so is each hand-in asked
  // for until it has ended, which it does once the server answers or the
  // share is gone. Only then does the next one start.
  std::chrono::milliseconds time_limit{30000};
  // Runs once when kFailuresToTell hand-ins in a row have failed, and again
  // only after one has succeeded in between.
  std::function<void()> on_failing;
};

// How a hand-in or read-back process is started: `command` (the program
// and its option) followed by `arguments` (HandInArguments); only its
// reason for failing is kept.
ChildOptions HandInChildOptions(std::vector<std::string> command,
                                const std::vector<std::string>& arguments);

// Why such a process failed, as one line for standard error.
std::string HandInFailureReason(const ChildResult& result);

// Hands a record in through a process of its own, one at a time, watched on
// the GLib main loop: a class folder on a server that stops answering holds
// only that process, never this one, so Tavuno still ends at once. A
// failure is one line on standard error. Used from the main loop's thread
// only.
class HandInProcesses {
 public:
  static constexpr int kFailuresToTell = 3;

  explicit HandInProcesses(HandInProcessSettings settings);
  // Leaves a hand-in on its way to finish by itself.
  ~HandInProcesses();
  HandInProcesses(const HandInProcesses&) = delete;
  HandInProcesses& operator=(const HandInProcesses&) = delete;

  // Hands in now, or once the hand-in on its way has ended, so that the
  // last state of the record always goes in.
  void Start();
  // For closing: hands in once more at once, even beside one still on its
  // way, and leaves every hand-in to finish without us. Nothing starts
  // after it.
  void StartLast();
  // Nothing is on its way, or nothing can be until the one stuck past its
  // limit has ended.
  bool Idle() const { return overdue_ || (!running_ && !wanted_again_); }

 private:
  bool Launch();
  void Ended(const ChildResult& result);
  void Failed(const std::string& reason);
  void LeaveRunning();
  std::string NotAnswering() const;
  static gboolean LimitPassed(gpointer self);

  const HandInProcessSettings settings_;
  std::unique_ptr<ChildProcess> running_;
  // A hand-in was asked for while one was on its way.
  bool wanted_again_ = false;
  // The one running has passed its limit and been killed; its failure is
  // counted already.
  bool overdue_ = false;
  bool closed_ = false;
  int failures_in_a_row_ = 0;
  guint limit_timer_ = 0;
};

}  // namespace tavuno
