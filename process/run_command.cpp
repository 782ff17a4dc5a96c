/*
 * Runs a program to its end inside one blocking call: a ChildProcess does the work while a nested
 * main loop turns, until the end callback stores the result and quits the loop. For that time a
 * WaitScope lends the child to the caller's WaitControl, whose methods do nothing outside a wait.
 */
#include "process/run_command.h"

#include <glib.h>

#include "base/misuse.h"
#include "process/child_process.h"
#include "process/command_words.h"

namespace tavuno {

// Lets a WaitControl reach the child for as long as the wait lasts.
class WaitScope {
 public:
  WaitScope(WaitControl* control, ChildProcess& child) : control_(control) {
    if (control_ && control_->child_) {
      // Escape must go on ending the wait that holds the control.
      RefuseMisuse("a second wait on one wait control");
      // Cleared so that the destructor does not take the first wait's child away from the control.
      control_ = nullptr;
    }
    if (control_) control_->child_ = &child;
  }
  ~WaitScope() {
    if (control_) control_->child_ = nullptr;
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  WaitControl* control_;
};

void WaitControl::Cancel() {
  if (child_) child_->Cancel();
}

void WaitControl::Abandon() {
  if (child_) child_->Abandon();
}

void WaitControl::KillNow() {
  if (child_) child_->Kill();
}

CommandResult RunCommand(std::string_view command_line, const RunOptions& options) {
  return RunProgram(SplitCommandLine(command_line), options);
}

CommandResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  ChildOptions child_options;
  child_options.argv = argv;
  child_options.time_limit = options.time_limit;
  child_options.output_limit = options.capture_output ? kNoOutputLimit : 0;
  child_options.withheld_variables = options.withheld_variables;

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::optional<ChildResult> ended;
  ChildProcess child;
  const bool started = child.Start(std::move(child_options), [&](ChildResult result) {
    ended = std::move(result);
    g_main_loop_quit(loop);
  });
  if (started) {
    WaitScope scope(options.control, child);
    // A quit sent before the loop runs is lost, so running it with the result already stored would
    // never return.
    if (!ended) g_main_loop_run(loop);
  }
  g_main_loop_unref(loop);
  if (!started) return {};

  CommandResult result;
  result.started = true;
  // A program ended by a signal keeps -1 and so can't count as a success.
  if (ended->exited) result.exit_status = ended->exit_status;
  result.cancelled = ended->cancelled || ended->abandoned;
  // A program that answers the time limit's SIGTERM by exiting with 0 is still no success.
  result.success = result.exit_status == 0 && !result.cancelled && !ended->timed_out;
  result.output = std::move(ended->output);
  return result;
}

}  // namespace tavuno
