#include "process/child_process.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/callback_guard.h"

namespace tavuno {
namespace {

// How long a group asked to end may take before it is killed.
constexpr guint kGraceMilliseconds = 1000;
constexpr std::size_t kChunk = 64 * 1024;
// At most this much is read from one stream per turn of the main loop, so
// that a program printing without pause cannot starve the window.
constexpr std::size_t kReadPerTurn = 16 * kChunk;

std::vector<char*> NullTerminated(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What the child must know before exec, fixed before the fork.
struct ChildSetup {
  bool end_with_parent = false;
  pid_t parent = 0;
  std::optional<uid_t> user;
  const char* cgroup_procs = nullptr;
  std::optional<long long> address_space_limit;
};

// What a child that could not take its memory limit ends with.
constexpr int kLimitNotTaken = 126;

// What a child that could not become its account ends with, before exec.
constexpr int kUserNotTaken = 127;

// Runs in the child between fork and exec: only async-signal-safe calls.
// The program leads a group of its own, and meets pipes, file-size limits
// and signals as if started from a shell, not with the dispositions and
// mask this process chose for itself.
void SetUpChild(gpointer data) {
  const auto* setup = static_cast<const ChildSetup*>(data);
  ::setpgid(0, 0);
  // While still this process's account, which owns the group.
  if (setup->cgroup_procs) {
    const int fd = ::open(setup->cgroup_procs, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      // "0": the process that writes it.
      [[maybe_unused]] const ssize_t written = ::write(fd, "0", 1);
      ::close(fd);
    }
  }
  if (setup->user) {
    const uid_t id = *setup->user;
    // Groups first: once the user is switched, they can no longer change.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 ||
        ::setresuid(id, id, id) != 0)
      ::_exit(kUserNotTaken);
  }
  if (setup->address_space_limit) {
    const auto bytes = static_cast<rlim_t>(*setup->address_space_limit);
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(kLimitNotTaken);
  }
  if (setup->end_with_parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the request was made.
    if (::getppid() != setup->parent) ::raise(SIGKILL);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  ::sigaction(SIGPIPE, &default_action, nullptr);
  ::sigaction(SIGXFSZ, &default_action, nullptr);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void RemoveSource(guint& source) {
  if (source) g_source_remove(source);
  source = 0;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The program goes on without us; it must still not stay a zombie.
void ReapLater(GPid pid) {
  g_child_watch_add(
      pid, [](GPid ended, gint, gpointer) { g_spawn_close_pid(ended); }, nullptr);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (running_) {
    SignalGroup(SIGKILL);
    StopWatching();
    ReapLater(pid_);
  }
}

bool ChildProcess::Start(ChildOptions options, EndCallback on_end) {
  if (started_ || options.argv.empty()) return false;
  const std::string program = FindProgram(options.argv[0]);
  if (program.empty()) return false;

  // The file to start first, then the words the program sees from argv[0].
  std::vector<std::string> words = {program};
  words.insert(words.end(), options.argv.begin(), options.argv.end());
  std::vector<std::string> environment =
      options.empty_environment
          ? ExtraEnvironmentOnly(options.extra_environment)
          : ChildEnvironment(options.withheld_variables, options.extra_environment);
  std::vector<char*> word_pointers = NullTerminated(words);
  std::vector<char*> environment_pointers = NullTerminated(environment);

  // Standard input is a socket rather than a pipe: writing to a program
  // that stopped reading then fails with EPIPE instead of raising SIGPIPE
  // in this process.
  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return false;
  GPid pid = 0;
  int output_fd = -1, error_fd = -1;
  GError* error = nullptr;
  ChildSetup setup{options.end_with_parent, ::getpid(), options.user,
                   options.cgroup_procs.empty() ? nullptr : options.cgroup_procs.c_str(),
                   options.address_space_limit};
  const gboolean spawned = g_spawn_async_with_pipes_and_fds(
      options.working_directory.empty() ? nullptr : options.working_directory.c_str(),
      word_pointers.data(), environment_pointers.data(),
      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_FILE_AND_ARGV_ZERO), &SetUpChild,
      &setup, sockets[1], -1, -1, nullptr, nullptr, 0, &pid, nullptr, &output_fd, &error_fd,
      &error);
  ::close(sockets[1]);
  if (!spawned) {
    g_clear_error(&error);
    ::close(sockets[0]);
    return false;
  }
  // Also from here, so that a kill right after the start reaches the group.
  ::setpgid(pid, pid);

  started_ = running_ = true;
  pid_ = pid;
  on_end_ = std::move(on_end);
  WatchStream(output_, output_fd, options.output_limit, &result_.output, &result_.output_cut);
  WatchStream(error_, error_fd, options.error_limit, &result_.error, &result_.error_cut);
  input_fd_ = sockets[0];
  input_ = std::move(options.input);
  if (input_.empty()) {
    StopInput();
  } else {
    input_watch_ = g_unix_fd_add(input_fd_, G_IO_OUT, &ChildProcess::Writable, this);
  }
  child_watch_ = g_child_watch_add(pid, &ChildProcess::Ended, this);
  if (options.time_limit) {
    limit_timer_ = g_timeout_add(static_cast<guint>(options.time_limit->count()),
                                 &ChildProcess::LimitPassed, this);
  }
  return true;
}

void ChildProcess::Cancel() {
  if (!running_) return;
  result_.cancelled = true;
  Terminate();
}

void ChildProcess::Abandon() {
  if (!running_) return;
  running_ = false;
  StopWatching();
  ReapLater(pid_);
  result_.abandoned = true;
  Finish();
}

void ChildProcess::Kill() {
  if (running_) SignalGroup(SIGKILL);
}

void ChildProcess::WatchStream(Stream& stream, int fd, std::size_t limit, std::string* kept,
                               bool* cut) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  stream = Stream{fd, 0, limit, kept, cut};
  stream.watch = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                               &ChildProcess::Readable, &stream);
}

// Reads up to `budget` bytes of what the stream holds now, keeping what fits
// under its limit. False once the stream is at its end or broken.
bool ChildProcess::ReadAvailable(Stream& stream, std::size_t budget) {
  char chunk[kChunk];
  while (budget > 0) {
    const ssize_t got = ::read(stream.fd, chunk, std::min(sizeof chunk, budget));
    if (got > 0) {
      const auto size = static_cast<std::size_t>(got);
      const std::size_t room = stream.limit - stream.kept->size();
      stream.kept->append(chunk, std::min(size, room));
      if (size > room) *stream.cut = true;
      budget -= size;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return true;
}

gboolean ChildProcess::Readable(gint, GIOCondition, gpointer stream_pointer) {
  auto& stream = *static_cast<Stream*>(stream_pointer);
  if (ReadAvailable(stream, kReadPerTurn)) return G_SOURCE_CONTINUE;
  stream.watch = 0;
  CloseFd(stream.fd);
  return G_SOURCE_REMOVE;
}

gboolean ChildProcess::Writable(gint, GIOCondition, gpointer self_pointer) {
  auto* self = static_cast<ChildProcess*>(self_pointer);
  while (self->written_ < self->input_.size()) {
    const std::size_t chunk = std::min(kChunk, self->input_.size() - self->written_);
    const ssize_t sent = ::send(self->input_fd_, self->input_.data() + self->written_, chunk,
                                MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
    // The program closed its input: the rest is not wanted.
    if (sent <= 0) break;
    self->written_ += static_cast<std::size_t>(sent);
    // One chunk per turn of the main loop keeps each turn short.
    if (self->written_ < self->input_.size()) return G_SOURCE_CONTINUE;
  }
  self->input_watch_ = 0;
  self->StopInput();
  return G_SOURCE_REMOVE;
}

void ChildProcess::Ended(GPid pid, gint wait_status, gpointer self_pointer) {
  RunGuarded("ended in a child process", [&] {
    auto* self = static_cast<ChildProcess*>(self_pointer);
    self->child_watch_ = 0;
    self->running_ = false;
    g_spawn_close_pid(pid);
    // Whatever the group started and left behind goes with it.
    if (self->terminating_) self->SignalGroup(SIGKILL);
    // What the program wrote before it ended is all in the pipes by now, at
    // most a pipe's capacity; a background child that keeps them open and
    // goes on writing must not hold us up.
    for (Stream* stream : {&self->output_, &self->error_}) {
      if (stream->fd < 0) continue;
      const int capacity = ::fcntl(stream->fd, F_GETPIPE_SZ);
      ReadAvailable(*stream, capacity > 0 ? static_cast<std::size_t>(capacity) : kChunk);
    }
    self->StopWatching();
    if (WIFEXITED(wait_status)) {
      self->result_.exited = true;
      self->result_.exit_status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
      self->result_.signal = WTERMSIG(wait_status);
    }
    self->Finish();
  });
}

gboolean ChildProcess::LimitPassed(gpointer self_pointer) {
  return RunGuarded("limit passed in a child process", gboolean{FALSE}, [&]() -> gboolean {
    auto* self = static_cast<ChildProcess*>(self_pointer);
    self->limit_timer_ = 0;
    self->result_.timed_out = true;
    self->Terminate();
    return G_SOURCE_REMOVE;
  });
}

gboolean ChildProcess::GraceOver(gpointer self_pointer) {
  return RunGuarded("grace over in a child process", gboolean{FALSE}, [&]() -> gboolean {
    auto* self = static_cast<ChildProcess*>(self_pointer);
    self->grace_timer_ = 0;
    self->SignalGroup(SIGKILL);
    return G_SOURCE_REMOVE;
  });
}

void ChildProcess::Terminate() {
  if (terminating_) return;
  terminating_ = true;
  SignalGroup(SIGTERM);
  grace_timer_ = g_timeout_add(kGraceMilliseconds, &ChildProcess::GraceOver, this);
}

void ChildProcess::SignalGroup(int number) const { ::kill(-pid_, number); }

void ChildProcess::CloseStream(Stream& stream) {
  RemoveSource(stream.watch);
  CloseFd(stream.fd);
}

void ChildProcess::StopInput() {
  RemoveSource(input_watch_);
  CloseFd(input_fd_);
  input_ = std::string();
}

void ChildProcess::StopWatching() {
  CloseStream(output_);
  CloseStream(error_);
  StopInput();
  RemoveSource(child_watch_);
  RemoveSource(limit_timer_);
  RemoveSource(grace_timer_);
}

void ChildProcess::Finish() {
  // The callback may destroy this object: nothing of it is touched after.
  EndCallback on_end = std::move(on_end_);
  on_end_ = nullptr;
  ChildResult result = std::move(result_);
  if (!on_end) return;
  // Called from a child watch or on the way out of one: nothing may unwind
  // into GLib's C frames.
  RunGuarded("end of a child process", [&] { on_end(std::move(result)); });
}

}  // namespace tavuno
