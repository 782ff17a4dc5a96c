#include "check/check_runner.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <utility>

#include "base/errors.h"
#include "base/text_lines.h"
#include "check/harness_program.h"
#include "check/main_loop_wait.h"
#include "check/memory_cgroup.h"
#include "check/run_filter.h"
#include "check/run_folder.h"
#include "check/sandbox_probe.h"
#include "process/child_process.h"

namespace tavuno {
namespace {

constexpr auto kServerStartLimit = std::chrono::seconds(10);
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

// The probe and the harness's compiling take a good part of a second.
constexpr auto kIdle = std::chrono::milliseconds(10);

}  // namespace

struct CheckRunner::Program {
  // Declared first, so that it goes last: after the program is killed.
  std::unique_ptr<MemoryCgroup> memory;
  ChildProcess child;
};

CheckRunner::CheckRunner() {
  host_.tools = FindSandboxTools();
  host_.drop_to_unprivileged_user = geteuid() == 0;
  host_.root_links = HostRootLinks();
}

CheckRunner::~CheckRunner() {
  // Programs still running are killed with their groups by their own ends.
  programs_.clear();
}

StartProgram CheckRunner::StartFunction() {
  return [this](const ProgramStart& start, std::function<void(ProgramEnd)> on_end) {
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
      program->memory = std::make_unique<MemoryCgroup>(*memory_parent_, kSandboxMemoryBytes);
      options.cgroup_procs = program->memory->ProcsFile();
    }
    const bool started = program->child.Start(
        std::move(options), [on_end](ChildResult result) { on_end(EndOf(result)); });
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

bool CheckRunner::AnyRunning() const {
  for (const auto& program : programs_) {
    if (program->child.Running()) return true;
  }
  return false;
}

std::optional<std::string> CheckRunner::SandboxProblemHere() {
  if (sandbox_problem_) return *sandbox_problem_;
  // Left to the first check, so that the window starts without it.
  if (std::string own_cgroups; ReadWholeFile("/proc/self/cgroup", own_cgroups))
    memory_parent_ = MemoryCgroupParent(own_cgroups);
  SandboxProbeEnd probe;
  probe.bwrap_found = !host_.tools.bwrap.empty();
  if (probe.bwrap_found) {
    ChildProcess child;
    ChildOptions options;
    options.argv = SandboxProbeArgv(host_);
    options.empty_environment = true;
    options.user = SandboxUser(host_);
    options.time_limit = std::chrono::seconds(10);
    options.output_limit = 0;
    options.error_limit = 4096;
    std::optional<ChildResult> ended;
    probe.started = child.Start(std::move(options), [&](ChildResult result) { ended = result; });
    if (probe.started) {
      WaitUntil([&] { return ended.has_value(); }, std::chrono::seconds(15), kIdle);
      if (ended) {
        probe.exited = ended->exited;
        probe.exit_status = ended->exit_status;
        probe.error_output = ended->error;
      }
    }
  }
  sandbox_problem_ = SandboxProblem(probe);
  if (!*sandbox_problem_ && !PrepareHarness())
    sandbox_problem_ = std::optional<std::string>(kUnguardedRuns);
  return *sandbox_problem_;
}

bool CheckRunner::PrepareHarness() {
  const std::string filter = RunFilterBpf();
  if (filter.empty()) return false;
  try {
    harness_folder_ = std::make_unique<RunFolder>(HarnessProgram(), SandboxUser(host_));
    host_.filter_file = harness_folder_->WriteBeside("run-filter.bpf", filter);
  } catch (const AppError&) {
    return false;
  }
  const std::string source = harness_folder_->ProgramFile();
  const std::string compiled = source.substr(0, source.rfind('/') + 1) + "harness.pyc";
  ChildProcess child;
  ChildOptions options;
  options.argv = CompileHarnessCommand(source, compiled);
  options.time_limit = std::chrono::seconds(10);
  options.output_limit = 0;
  std::optional<ChildResult> ended;
  // The harness runs as source where it cannot be compiled ahead.
  if (!child.Start(std::move(options), [&](ChildResult result) { ended = result; })) return true;
  WaitUntil([&] { return ended.has_value(); }, std::chrono::seconds(15), kIdle);
  std::error_code ignored;
  if (ended && ended->exited && ended->exit_status == 0 &&
      std::filesystem::is_regular_file(compiled, ignored))
    host_.harness_file = compiled;
  return true;
}

CheckXServers::CheckXServers(std::vector<std::unique_ptr<XServer>> servers, CheckDisplays displays,
                             std::function<void()> then)
    : servers_(std::move(servers)), displays_(std::move(displays)), then_(std::move(then)) {}

CheckXServers::CheckXServers(CheckXServers&& other) noexcept
    : servers_(std::move(other.servers_)),
      displays_(std::move(other.displays_)),
      then_(std::exchange(other.then_, nullptr)) {}

CheckXServers::~CheckXServers() {
  servers_.clear();
  if (then_) then_();
}

CheckXServers CheckRunner::XServersFor(const std::string& pupil,
                                       const std::optional<std::string>& reference) {
  if (!NeedsDisplay(pupil) && !(reference && NeedsDisplay(*reference))) return {};
  const std::size_t count = reference ? 2 : 1;
  std::vector<std::unique_ptr<XServer>> servers;
  while (servers.size() < count && !spare_x_servers_.empty()) {
    std::unique_ptr<XServer> spare = std::move(spare_x_servers_.back());
    spare_x_servers_.pop_back();
    if (spare->Running()) servers.push_back(std::move(spare));
  }
  // Side by side.
  while (servers.size() < count) {
    std::unique_ptr<XServer> fresh = XServer::Start(host_);
    if (!fresh) break;
    servers.push_back(std::move(fresh));
  }
  const auto ready = [&servers](std::size_t index) -> std::optional<XServerFiles> {
    if (index >= servers.size() || !servers[index]->WaitReady(kServerStartLimit))
      return std::nullopt;
    return servers[index]->Files();
  };
  CheckDisplays displays;
  displays.pupil = ready(0);
  displays.reference = ready(1);
  return CheckXServers(std::move(servers), std::move(displays),
                       [this, count] { StartXServersAhead(count); });
}

void CheckRunner::StartXServersAhead(std::size_t count) {
  while (spare_x_servers_.size() < count) {
    std::unique_ptr<XServer> spare = XServer::Start(host_);
    if (!spare) return;
    spare_x_servers_.push_back(std::move(spare));
  }
}

}  // namespace tavuno
