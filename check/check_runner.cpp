/*
 * Runs a check's programs as child processes and holds what later checks reuse. StartProbe and
 * StartHarness fill host_, probe_answer_ and the prepared flags. SandboxProblem reads those, and
 * HostSettings hands host_ on. StartFunction gives a starter that keeps each child in programs_,
 * which CancelAll and AnyRunning walk. StartProbe also finds memory_parent_, so it must come
 * before programs that are to have memory groups of their own.
 */
#include "check/check_runner.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

#include "base/errors.h"
#include "base/text_lines.h"
#include "check/harness_program.h"
#include "check/memory_cgroup.h"
#include "check/run_filter.h"
#include "check/run_folder.h"
#include "check/sandbox_probe.h"
#include "process/child_process.h"

namespace tavuno {
namespace {

constexpr char kUnguardedRuns[] =
    "没能准备好程序运行时的限制（seccomp 过滤器），不能安全地运行程序。\n"
    "请老师或管理员重新安装 Tavuno。";

ProgramEnd EndOf(const ChildResult& result) {
  ProgramEnd end;
  end.exited = result.exited;
  end.exit_status = result.exit_status;
  end.signal = result.signal;
  end.timed_out = result.timed_out;
  end.output = result.output;
  end.output_cut = result.output_cut;
  end.error_output = result.error;
  return end;
}

}  // namespace

// A child together with the memory group it runs in; `memory` stays null when the host offers no
// parent group.
struct CheckRunner::Program {
  // Declared first, so that it goes last: after the program is killed.
  std::unique_ptr<MemoryCgroup> memory;
  ChildProcess child;
};

CheckRunner::CheckRunner() {
  host_.tools = FindSandboxTools();
  // Goes by the effective user, so a process whose effective user is root sets this even if an
  // ordinary user started it.
  host_.drop_to_unprivileged_user = geteuid() == 0;
  host_.root_links = HostRootLinks();
}

CheckRunner::~CheckRunner() {
  // Programs still running are killed with their groups by their own ends.
  programs_.clear();
}

// The returned function holds `this`, so the runner must outlive it.
StartProgram CheckRunner::StartFunction() {
  return [this](const ProgramStart& start, std::function<void(ProgramEnd)> on_end) {
    // An ended program stays in the list until the next start, since its own end callback does not
    // remove it. Ended ones go here, along with their memory groups.
    programs_.remove_if([](const auto& program) { return !program->child.Running(); });
    auto program = std::make_unique<Program>();
    ChildOptions options;
    options.argv = start.argv;
    options.empty_environment = true;
    options.user = start.user;
    options.input = start.input;
    options.time_limit = start.time_limit;
    options.output_limit = start.output_limit;
    options.error_limit = start.error_limit;
    if (memory_parent_) {
      // The limit counts for each program alone: the pupil's and the reference's do not share one
      // allowance.
      program->memory = std::make_unique<MemoryCgroup>(*memory_parent_, kSandboxMemoryBytes);
      options.cgroup_procs = program->memory->ProcsFile();
    }
    // The callback takes a copy of `on_end`, which leaves the original usable below when the start
    // fails.
    const bool started = program->child.Start(
        std::move(options), [on_end](ChildResult result) { on_end(EndOf(result)); });
    // The failure is reported from inside this call, before it returns, so a caller must have its
    // own counts ready first, as CheckSession does with pending_. The program and its group are
    // dropped on return.
    if (!started) {
      ProgramEnd not_started;
      not_started.started = false;
      on_end(std::move(not_started));
      return;
    }
    programs_.push_back(std::move(program));
  };
}

void CheckRunner::CancelAll() {
  for (const auto& program : programs_) {
    if (program->child.Running()) program->child.Cancel();
  }
}

// Asks each child, because a list that is not empty may hold only ended programs.
bool CheckRunner::AnyRunning() const {
  for (const auto& program : programs_) {
    if (program->child.Running()) return true;
  }
  return false;
}

std::unique_ptr<ChildProcess> CheckRunner::StartProbe(std::function<void()> then) {
  // Left to the first check, so that the window starts without it.
  if (std::string own_cgroups; ReadWholeFile("/proc/self/cgroup", own_cgroups))
    memory_parent_ = MemoryCgroupParent(own_cgroups);
  SandboxProbeEnd probe;
  probe.bwrap_found = !host_.tools.bwrap.empty();
  // Without bwrap there is nothing to run: the answer is stored at once and `then` is not called.
  if (!probe.bwrap_found) {
    probe_answer_ = tavuno::SandboxProblem(probe);
    return nullptr;
  }
  auto child = std::make_unique<ChildProcess>();
  ChildOptions options;
  options.argv = SandboxProbeArgv(host_);
  options.empty_environment = true;
  options.user = SandboxUser(host_);
  options.time_limit = std::chrono::seconds(10);
  options.output_limit = 0;
  options.error_limit = 4096;
  // The callback holds its own copy of `probe`, taken before this assignment, so it must set
  // `started` itself; the assignment serves only the check below.
  probe.started =
      child->Start(std::move(options), [this, probe, then](const ChildResult& result) mutable {
        if (!result.cancelled && !result.abandoned) {
          probe.started = true;
          probe.exited = result.exited;
          probe.exit_status = result.exit_status;
          probe.error_output = result.error;
          probe_answer_ = tavuno::SandboxProblem(probe);
        }
        then();
      });
  if (probe.started) return child;
  probe_answer_ = tavuno::SandboxProblem(probe);
  return nullptr;
}

std::unique_ptr<ChildProcess> CheckRunner::StartHarness(std::function<void()> then) {
  const std::string filter = RunFilterBpf();
  // Marks the harness as prepared although it is not usable, so that callers stop waiting and
  // SandboxProblem gives the reason. An empty filter and files that could not be written both end
  // here.
  const auto unguarded = [this] {
    unguarded_ = true;
    harness_prepared_ = true;
    return nullptr;
  };
  if (filter.empty()) return unguarded();
  try {
    harness_folder_ = std::make_unique<RunFolder>(SandboxUser(host_));
    host_.filter_file = harness_folder_->WriteBeside("run-filter.bpf", filter);
    // Points at the source folder from here on; only a successful compile replaces it.
    host_.harness_folder = WriteHarness(*harness_folder_, "harness-source");
  } catch (const AppError&) {
    return unguarded();
  }
  const std::string source = host_.harness_folder;
  // A sibling of the source folder: "/a/harness-source" is cut after its last slash to "/a/" and
  // becomes "/a/harness".
  const std::string compiled = source.substr(0, source.rfind('/') + 1) + "harness";
  auto child = std::make_unique<ChildProcess>();
  ChildOptions options;
  options.argv = CompileHarnessCommand(source, compiled);
  options.time_limit = std::chrono::seconds(10);
  options.output_limit = 0;
  const bool started =
      child->Start(std::move(options), [this, compiled, then](const ChildResult& result) {
        // harness_prepared_ stays false, so the next check can prepare the harness again, but
        // `then` still runs.
        if (result.cancelled || result.abandoned) {
          then();
          return;
        }
        std::error_code ignored;
        // A clean exit is not enough: the compiled server file must be there too. The error_code
        // overload returns false instead of throwing inside the callback.
        if (result.exited && result.exit_status == 0 &&
            std::filesystem::is_regular_file(compiled + "/harness_server.pyc", ignored)) {
          host_.harness_folder = compiled;
          host_.harness_compiled = true;
        }
        harness_prepared_ = true;
        then();
      });
  if (started) return child;
  // The harness runs as source where it cannot be compiled ahead.
  harness_prepared_ = true;
  return nullptr;
}

std::optional<std::string> CheckRunner::SandboxProblem() const {
  // The outer optional says whether the probe has answered, the inner one whether it found a
  // problem. Before an answer this reports no problem, so ask Probed() first.
  if (probe_answer_ && *probe_answer_) return *probe_answer_;
  if (unguarded_) return std::string(kUnguardedRuns);
  return std::nullopt;
}

std::vector<std::unique_ptr<XServer>> CheckRunner::TakeXServers(std::size_t count) {
  std::vector<std::unique_ptr<XServer>> servers;
  // A spare that has stopped is dropped, not handed out. With three spares, the last one dead, a
  // request for two discards that one, takes the other two and starts none.
  while (servers.size() < count && !spare_x_servers_.empty()) {
    std::unique_ptr<XServer> spare = std::move(spare_x_servers_.back());
    spare_x_servers_.pop_back();
    if (spare->Running()) servers.push_back(std::move(spare));
  }
  while (servers.size() < count) {
    std::unique_ptr<XServer> fresh = XServer::Start(host_);
    if (!fresh) break;
    servers.push_back(std::move(fresh));
  }
  return servers;
}

void CheckRunner::StartXServersAhead(std::size_t count) {
  // Tops the spares up to `count` instead of adding that many: with one spare and a count of two,
  // one server starts.
  while (spare_x_servers_.size() < count) {
    std::unique_ptr<XServer> spare = XServer::Start(host_);
    if (!spare) return;
    spare_x_servers_.push_back(std::move(spare));
  }
}

}  // namespace tavuno
