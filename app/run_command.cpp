/*
 * Starts a program without a shell and waits for it on a GLib main loop, reading its output
 * meanwhile. RunProgram finds the file, builds its arguments and environment, spawns it, and hands
 * the process id and pipes to a ProgramRun on the stack. Callbacks for the child's end, the pipes
 * and the timers change that object's state, and the child's end or Abandon quits the loop. A
 * WaitControl points to the run only while RunProgram waits, and does nothing at other times.
 */
#include "app/run_command.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/command_words.h"

extern char** environ;

namespace tavuno {
namespace {

constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";
// How long a program asked to end may take before it is killed.
constexpr guint kGraceMilliseconds = 1000;

// Folders can carry the execute permission too, so access alone is not enough; the path must also
// be a regular file.
bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The pointers lead into the caller's strings, so the vector of words must stay alive and
// unchanged as long as they are used.
std::vector<char*> NullTerminated(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (auto& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct ChildSetup {
  bool own_group;
};

// Runs in the child between fork and exec: only async-signal-safe calls.
void SetUpChild(gpointer data) {
  // Makes the child the leader of a new group whose id is its own pid, which is why Signal can
  // address the group as -pid_.
  if (static_cast<const ChildSetup*>(data)->own_group) ::setpgid(0, 0);
  RestoreDefaultSignals();
}

// An abandoned child still has to be collected when it ends, or it stays a zombie. The watch fires
// once a main loop runs on the default context.
void ReapLater(GPid pid) {
  g_child_watch_add(
      pid, [](GPid ended, gint, gpointer) { g_spawn_close_pid(ended); }, nullptr);
}

}  // namespace

// One started program and the main loop that waits for it.
class ProgramRun {
 public:
  ProgramRun(GPid pid, bool own_group, bool capture, int output_fd, int error_fd)
      : pid_(pid),
        own_group_(own_group),
        capture_(capture),
        loop_(g_main_loop_new(nullptr, FALSE)) {
    // The callbacks receive this, so the object must stay at one address; copying is deleted, and
    // the destructor removes the sources that are left.
    child_watch_ = g_child_watch_add(pid, &ProgramRun::Ended, this);
    output_watch_ = WatchStream(output_fd, &output_);
    error_watch_ = WatchStream(error_fd, &error_);
  }
  ~ProgramRun() {
    for (guint* source :
         {&child_watch_, &output_watch_, &error_watch_, &limit_timer_, &kill_timer_}) {
      // A zero id means the source has fired for the last time or was never added. Removing the
      // rest comes before ReapLater, since a pid should have just one child watch.
      if (*source) g_source_remove(*source);
    }
    if (!ended_) ReapLater(pid_);
    for (GIOChannel* channel : {output_, error_}) {
      if (channel) g_io_channel_unref(channel);
    }
    g_main_loop_unref(loop_);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  void Wait(std::optional<std::chrono::milliseconds> limit) {
    if (limit) {
      limit_timer_ =
          g_timeout_add(static_cast<guint>(limit->count()), &ProgramRun::LimitPassed, this);
    }
    // A quit sent before the loop runs would be lost, so both flags are checked first.
    if (!ended_ && !abandoned_) g_main_loop_run(loop_);
    // What the program left in the pipes; a background child that keeps them
    // open does not hold us up.
    if (output_) DrainReady(output_, capture_ ? &result.output : nullptr);
  }

  void Cancel() {
    cancelled_ = true;
    Terminate();
  }
  void Abandon() {
    // The program gets no signal and its exit status stays -1, but the result counts as cancelled.
    cancelled_ = abandoned_ = true;
    g_main_loop_quit(loop_);
  }
  void KillNow() const { Signal(SIGKILL); }
  static void Attach(WaitControl* control, ProgramRun* run) {
    if (control) control->run_ = run;
  }

  CommandResult result;

 private:
  guint WatchStream(int fd, GIOChannel** channel) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    *channel = g_io_channel_unix_new(fd);
    // Gives the descriptor to the channel, so the unref in the destructor closes it.
    g_io_channel_set_close_on_unref(*channel, TRUE);
    // Hang-up and error are watched as well as data, so that the end of the stream also wakes
    // Readable.
    return g_io_add_watch(*channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                          &ProgramRun::Readable, this);
  }

  // Reads what the stream holds now; false once it is at its end.
  static bool DrainReady(GIOChannel* channel, std::string* sink) {
    char chunk[65536];
    const int fd = g_io_channel_unix_get_fd(channel);
    for (;;) {
      ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got > 0) {
        if (sink) sink->append(chunk, static_cast<std::size_t>(got));
        // Reading goes on until the pipe has nothing ready, so output of 100000 bytes may take
        // several rounds. This relies on the non-blocking mode set in WatchStream.
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      // An empty pipe that still has a writer gives EAGAIN and so true. A read of 0 bytes, or
      // another error, gives false and ends the watch.
      return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }

  static gboolean Readable(GIOChannel* channel, GIOCondition, gpointer self_pointer) {
    auto* self = static_cast<ProgramRun*>(self_pointer);
    const bool is_output = channel == self->output_;
    // Standard error and unwanted output get a null sink: they are still read, since a full pipe
    // would block the program.
    std::string* sink = is_output && self->capture_ ? &self->result.output : nullptr;
    if (DrainReady(channel, sink)) return TRUE;
    (is_output ? self->output_watch_ : self->error_watch_) = 0;
    return FALSE;
  }

  static void Ended(GPid pid, gint status, gpointer self_pointer) {
    auto* self = static_cast<ProgramRun*>(self_pointer);
    self->child_watch_ = 0;
    // Set before Signal is called below, so that a run without its own group does not signal a pid
    // that has already been collected.
    self->ended_ = true;
    g_spawn_close_pid(pid);
    // A program killed by a signal has no exit status and keeps the initial -1.
    if (WIFEXITED(status)) self->result.exit_status = WEXITSTATUS(status);
    // Whatever the group started and left behind goes with it.
    if (self->terminating_) self->Signal(SIGKILL);
    g_main_loop_quit(self->loop_);
  }

  static gboolean LimitPassed(gpointer self_pointer) {
    auto* self = static_cast<ProgramRun*>(self_pointer);
    // Returning FALSE removes the source, so its id is cleared to keep the destructor from
    // removing it again.
    self->limit_timer_ = 0;
    self->Terminate();
    return FALSE;
  }

  static gboolean GraceOver(gpointer self_pointer) {
    auto* self = static_cast<ProgramRun*>(self_pointer);
    self->kill_timer_ = 0;
    self->Signal(SIGKILL);
    return FALSE;
  }

  void Terminate() {
    // A cancel after the time limit, or a second cancel, changes nothing here: the first grace
    // period goes on and its timer id is not overwritten.
    if (ended_ || terminating_) return;
    terminating_ = true;
    Signal(SIGTERM);
    // A program that ends within the 1000 ms quits the loop, and the destructor removes this timer
    // unused.
    kill_timer_ = g_timeout_add(kGraceMilliseconds, &ProgramRun::GraceOver, this);
  }

  void Signal(int number) const {
    // A group can outlive its leader, so it is signalled even after the program has ended. A
    // single process is signalled only before that.
    if (own_group_) {
      ::kill(-pid_, number);
    } else if (!ended_) {
      ::kill(pid_, number);
    }
  }

 public:
  bool cancelled() const { return cancelled_; }

 private:
  GPid pid_;
  bool own_group_;
  bool capture_;
  GMainLoop* loop_;
  GIOChannel* output_ = nullptr;
  GIOChannel* error_ = nullptr;
  guint child_watch_ = 0;
  guint output_watch_ = 0;
  guint error_watch_ = 0;
  guint limit_timer_ = 0;
  guint kill_timer_ = 0;
  bool ended_ = false;
  bool terminating_ = false;
  bool cancelled_ = false;
  bool abandoned_ = false;
};

void WaitControl::Cancel() {
  if (run_) run_->Cancel();
}

void WaitControl::Abandon() {
  if (run_) run_->Abandon();
}

void WaitControl::KillNow() {
  if (run_) run_->KillNow();
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& withheld) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    // PATH is dropped whatever its value and added once at the end in cleaned form, so withholding
    // it has no effect.
    if (name == "PATH") continue;
    bool kept = true;
    for (const std::string& left_out : withheld) kept = kept && name != left_out;
    if (kept) entries.emplace_back(text);
  }
  entries.push_back("PATH=" + CleanSearchPath());
  return entries;
}

// The program should meet pipes and file-size limits as if started from a
// shell, not with the dispositions this process chose for itself.
void RestoreDefaultSignals() {
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
}

std::string CleanSearchPath() {
  const char* path = std::getenv("PATH");
  if (!path) return kDefaultSearchPath;
  std::string cleaned;
  std::string_view rest = path;
  // With "/usr/bin::.:tools:/opt/bin" the parts "", "." and "tools" do not start with "/", which
  // leaves "/usr/bin:/opt/bin". If PATH is set but has no absolute folder, the result is empty and
  // not the default.
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (dir.starts_with('/')) {
      if (!cleaned.empty()) cleaned += ':';
      cleaned += dir;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return cleaned;
}

std::string FindProgram(const std::string& program) {
  if (program.empty()) return {};
  if (program.find('/') != std::string::npos) {
    return IsExecutableFile(program) ? program : std::string();
  }
  const std::string search_path = CleanSearchPath();
  std::string_view dirs = search_path;
  // Folders are tried in PATH order and the first executable match wins. An empty search path
  // skips the loop, so a bare name is then not found.
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    std::string candidate = std::string(dirs.substr(0, colon)) + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return {};
}

CommandResult RunCommand(std::string_view command_line, const RunOptions& options) {
  return RunProgram(SplitCommandLine(command_line), options);
}

CommandResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) return {};
  std::string program = FindProgram(argv[0]);
  if (program.empty()) return {};

  // The file to start first, then the words the program sees from argv[0].
  std::vector<std::string> words = {program};
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<std::string> environment = ChildEnvironment(options.withheld_variables);
  std::vector<char*> word_pointers = NullTerminated(words);
  std::vector<char*> environment_pointers = NullTerminated(environment);
  // A time limit forces a group of its own, so that the program's children can be ended along with
  // it.
  ChildSetup setup{options.own_group || options.time_limit.has_value()};

  GPid pid = 0;
  int input_fd = -1, output_fd = -1, error_fd = -1;
  GError* error = nullptr;
  // The child watch needs the child left unreaped. The second flag makes the first word the file
  // to run and the rest its argv: "ls -l" is passed as "/usr/bin/ls", "ls", "-l".
  const auto flags =
      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_FILE_AND_ARGV_ZERO);
  if (!g_spawn_async_with_pipes(nullptr, word_pointers.data(), environment_pointers.data(), flags,
                                &SetUpChild, &setup, &pid, &input_fd, &output_fd, &error_fd,
                                &error)) {
    g_error_free(error);
    return {};
  }
  ::close(input_fd);  // nothing is ever written to the program
  if (setup.own_group) ::setpgid(pid, pid);

  ProgramRun run(pid, setup.own_group, options.capture_output, output_fd, error_fd);
  ProgramRun::Attach(options.control, &run);
  run.Wait(options.time_limit);
  // Detached before run goes out of scope, so the control never points to a destroyed object.
  ProgramRun::Attach(options.control, nullptr);

  CommandResult result = std::move(run.result);
  result.started = true;
  result.cancelled = run.cancelled();
  // A cancelled program may answer SIGTERM by exiting with 0, which still does not count as
  // success.
  result.success = result.exit_status == 0 && !result.cancelled;
  return result;
}

}  // namespace tavuno
