/*
 * Runs programs as child processes with a time and output limit, and reads what they leave as run
 * outcomes. RunBounded does the process work; the sandbox helpers build settings and a bwrap
 * command for it, then Outcomes splits the captured result into one record per run. The harness
 * files are shared by the whole test process and written at the first call. Two further helpers
 * supply X servers: one started through the program's own class, one directly on the host.
 */
#include "tests/check/sandbox_runner.h"

#include <fcntl.h>
#include <glib.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "check/harness_program.h"
#include "check/run_filter.h"
#include "check/run_folder.h"
#include "check/run_records.h"

namespace tavuno::testing {
namespace {

// Runs in the forked child and never returns: each path ends in exec or _exit, so the child cannot
// carry on with the test program's code.
void StartChild(const std::vector<std::string>& argv, int out_fd, int err_fd,
                std::optional<unsigned> user, bool empty_environment) {
  setpgid(0, 0);
  // Groups go first and the user id last, since an account that has given up root may no longer
  // change the other two.
  if (user && (setgroups(0, nullptr) != 0 || setresgid(*user, *user, *user) != 0 ||
               setresuid(*user, *user, *user) != 0))
    _exit(127);
  const int null_fd = open("/dev/null", O_RDONLY);
  // dup2 leaves the copies on 0, 1 and 2 open across exec, while the close-on-exec pipe ends
  // disappear.
  dup2(null_fd, 0);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  // An ignored signal stays ignored across exec, so both are set back for the new program.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  // The pointers refer to argv's own strings, and exec needs the null at the end. The first word
  // must be a path, as neither call searches PATH.
  std::vector<char*> words;
  for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);
  char* no_variables[] = {nullptr};
  if (empty_environment) {
    execve(words[0], words.data(), no_variables);
  } else {
    execv(words[0], words.data());
  }
  _exit(127);
}

std::vector<RunOutcome> Outcomes(const ProgramEnd& server, std::size_t runs) {
  std::vector<RunOutcome> outcomes;
  for (const RunRecord& run : SplitRuns(server, runs))
    outcomes.push_back(InterpretRun(run.end, run.report));
  return outcomes;
}

}  // namespace

ProgramEnd RunBounded(const std::vector<std::string>& argv, std::chrono::milliseconds wall_limit,
                      std::size_t output_limit, std::optional<unsigned> user,
                      bool empty_environment) {
  ProgramEnd end;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return end;
  const pid_t pid = fork();
  if (pid == 0) StartChild(argv, out[1], err[1], user, empty_environment);
  // Parent and child both set the group, so it exists whichever of them runs first and kill(-pid)
  // reaches the descendants that stay in it.
  setpgid(pid, pid);
  // While the parent held a write end, read would never report the end of the stream.
  close(out[1]);
  close(err[1]);
  // One deadline covers both the reading and the wait for exit, on a clock that changes to the
  // system time do not move.
  const auto deadline = std::chrono::steady_clock::now() + wall_limit;
  std::array<pollfd, 2> fds = {pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<char, 65536> buffer{};
  int open_streams = 2;
  while (open_streams > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      end.timed_out = true;
      kill(-pid, SIGKILL);
      break;
    }
    // A timeout or an interrupted poll goes back to the deadline check above.
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
      if (got <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other stream can go on alone.
        fds[i].fd = -1;
        --open_streams;
        continue;
      }
      std::string& kept = i == 0 ? end.output : end.error_output;
      // With a limit of 10, 8 bytes kept and 5 read, room is 2: two bytes are appended and the
      // output counts as cut. Reading goes on past the limit so that the child does not block on a
      // full pipe. Error output has the same limit but sets no flag.
      const std::size_t room = output_limit - std::min(output_limit, kept.size());
      kept.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
      if (i == 0 && static_cast<std::size_t>(got) > room) end.output_cut = true;
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  // Closed streams do not mean the process has ended, so it is polled every 10 ms until the
  // deadline, then killed and reaped.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      end.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(10'000);
  }
  end.exited = WIFEXITED(status);
  // A process ended by a signal has exit status -1 and its signal number in the next field.
  end.exit_status = end.exited ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

const std::string& HostHarness() {
  // A sandbox entered as another account must be able to read it.
  static RunFolder folder(geteuid() == 0 ? std::optional<unsigned>(kUnprivilegedUid)
                                         : std::nullopt);
  static const std::string harness = WriteHarness(folder, "harness");
  return harness;
}

SandboxSettings HostSandboxSettings() {
  SandboxSettings settings;
  settings.tools = FindSandboxTools();
  settings.drop_to_unprivileged_user = geteuid() == 0;
  settings.root_links = HostRootLinks();
  // As source, as where Python cannot compile it ahead.
  settings.harness_folder = HostHarness();
  return settings;
}

std::vector<RunOutcome> RunAllInSandbox(const std::string& program,
                                        const std::vector<Answers>& runs,
                                        std::optional<XServerFiles> display,
                                        std::chrono::milliseconds wall_limit,
                                        const std::vector<std::string>& bwrap_options) {
  SandboxSettings settings = HostSandboxSettings();
  // Stays in scope until the run is over, because the settings name files inside it.
  RunFolder folder(program, SandboxUser(settings));
  settings.program_file = folder.ProgramFile();
  settings.filter_file = folder.WriteBeside("run-filter.bpf", RunFilterBpf());
  settings.display = display;
  std::vector<std::string> argv = SandboxArgv(
      settings,
      HarnessCommand(runs, wall_limit, kSandboxProgram, kSandboxHarnessSource, kSandboxFilter));
  // Placed right after the program's name: {bwrap, A} with the option X becomes {bwrap, X, A}.
  argv.insert(argv.begin() + 1, bwrap_options.begin(), bwrap_options.end());
  const ProgramEnd server =
      RunBounded(argv, wall_limit + std::chrono::seconds(5), HarnessOutputLimit(runs.size()),
                 SandboxUser(settings), true);
  return Outcomes(server, runs.size());
}

RunOutcome RunInSandbox(const std::string& program, const Answers& answers,
                        std::optional<XServerFiles> display, std::chrono::milliseconds wall_limit) {
  return RunAllInSandbox(program, {answers}, display, wall_limit).front();
}

std::vector<RunOutcome> RunEach(const std::vector<std::string>& argv, std::size_t runs,
                                std::chrono::milliseconds wall_limit) {
  // Leaves the user and environment arguments at their defaults, so the command keeps this
  // process's account and variables.
  return Outcomes(RunBounded(argv, wall_limit + std::chrono::seconds(5), HarnessOutputLimit(runs)),
                  runs);
}

std::unique_ptr<XServer> ReadyXServer() {
  std::unique_ptr<XServer> server = XServer::Start(HostSandboxSettings());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server && server->Running() && !server->Ready() &&
         std::chrono::steady_clock::now() < deadline) {
    // The iteration does not block, so the deadline is checked again even when no event arrives;
    // the short sleep avoids a busy loop.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2'000);
  }
  if (server && !server->Ready()) server.reset();
  return server;
}

PrivateXServer::PrivateXServer() {
  int ready[2];
  // Made without close-on-exec, since Xvfb must inherit the write end to report its display
  // number.
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
           "1024x768x24", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, an Xvfb that fails to start ends the read loop with no digits,
  // and display_ stays empty.
  close(ready[1]);
  std::string number;
  char c = 0;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (!number.empty()) display_ = std::atoi(number.c_str());
}

PrivateXServer::~PrivateXServer() {
  // No child was started. The check matters, because kill with -1 would signal every process this
  // account may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace tavuno::testing
