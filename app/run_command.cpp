#include "app/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "app/command_words.h"

extern char** environ;

namespace tavuno {
namespace {

using Clock = std::chrono::steady_clock;

bool IsExistingFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// The caller's environment without the named variables, built before the
// fork because the child may not allocate.
std::vector<char*> InheritedEnvironment(const std::vector<std::string>& withheld) {
  std::vector<char*> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::ranges::find(withheld, name) == withheld.end()) entries.push_back(*entry);
  }
  entries.push_back(nullptr);
  return entries;
}

bool IsExecutableFile(const std::string& path) {
  return IsExistingFile(path) && ::access(path.c_str(), X_OK) == 0;
}

class Pipe {
 public:
  Pipe() {
    if (::pipe2(fds_.data(), O_CLOEXEC) != 0) fds_ = {-1, -1};
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool ok() const { return fds_[0] >= 0; }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void CloseRead() { Close(fds_[0]); }
  void CloseWrite() { Close(fds_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  std::array<int, 2> fds_{};
};

// Moves what the pipe holds into `sink`; false once the pipe is at its end.
bool Drain(int fd, std::string* sink) {
  char chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      if (sink) sink->append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void EndGroup(pid_t group) {
  ::kill(-group, SIGTERM);
  for (int i = 0; i < 20; ++i) {
    if (::kill(-group, 0) != 0) return;
    ::usleep(50 * 1000);
  }
  ::kill(-group, SIGKILL);
}

}  // namespace

std::string FindProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos || IsExistingFile(program)) {
    return IsExistingFile(program) ? program : std::string();
  }
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return {};
    dirs.remove_prefix(colon + 1);
  }
}

CommandResult RunCommand(std::string_view command_line, const RunOptions& options) {
  return RunProgram(SplitCommandLine(command_line), options);
}

CommandResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  CommandResult result;
  if (argv.empty()) return result;
  std::string program = FindProgram(argv[0]);
  if (program.empty()) return result;

  Pipe input, output, error;
  // Tells the parent whether exec failed, without waiting for the child.
  Pipe exec_status;
  if (!input.ok() || !output.ok() || !error.ok() || !exec_status.ok()) return result;

  std::vector<char*> args;
  for (const auto& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  std::vector<char*> environment = InheritedEnvironment(options.withheld_variables);
  const bool own_group = options.time_limit.has_value();

  pid_t child = ::fork();
  if (child < 0) return result;
  if (child == 0) {
    if (own_group) ::setpgid(0, 0);
    ::dup2(input.read_end(), STDIN_FILENO);
    ::dup2(output.write_end(), STDOUT_FILENO);
    ::dup2(error.write_end(), STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(program.c_str(), args.data(), environment.data());
    int failure = errno;
    (void)!::write(exec_status.write_end(), &failure, sizeof failure);
    ::_exit(127);
  }
  if (own_group) ::setpgid(child, child);
  input.CloseRead();
  input.CloseWrite();  // nothing is ever written to the program
  output.CloseWrite();
  error.CloseWrite();
  exec_status.CloseWrite();

  int exec_failure = 0;
  bool exec_failed = ::read(exec_status.read_end(), &exec_failure, sizeof exec_failure) > 0;

  ::fcntl(output.read_end(), F_SETFL, O_NONBLOCK);
  ::fcntl(error.read_end(), F_SETFL, O_NONBLOCK);
  bool output_open = true;
  bool error_open = true;
  int status = 0;
  bool ended = false;
  const auto deadline = own_group ? Clock::now() + *options.time_limit : Clock::time_point::max();

  // Both pipes are drained while the program runs, so a program that fills
  // one of them is never left waiting on us.
  while (!ended) {
    std::array<pollfd, 2> fds{{{output_open ? output.read_end() : -1, POLLIN, 0},
                               {error_open ? error.read_end() : -1, POLLIN, 0}}};
    ::poll(fds.data(), fds.size(), 100);
    if (output_open && fds[0].revents) output_open = Drain(output.read_end(), &result.output);
    if (error_open && fds[1].revents) error_open = Drain(error.read_end(), nullptr);
    pid_t waited = ::waitpid(child, &status, WNOHANG);
    if (waited == child) {
      ended = true;
    } else if (Clock::now() >= deadline) {
      EndGroup(child);
      ::waitpid(child, &status, 0);
      ended = true;
    }
  }
  // What the program left in the pipes after its end; a background child
  // that keeps them open does not hold us up.
  if (output_open) Drain(output.read_end(), &result.output);
  if (error_open) Drain(error.read_end(), nullptr);

  result.success = !exec_failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace tavuno
