#pragma once

#include <glib.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "process/child_environment.h"

namespace tavuno {

inline constexpr std::size_t kNoOutputLimit = std::numeric_limits<std::size_t>::max();

struct ChildOptions {
  // The program and its arguments. A bare argv[0] is sought as FindProgram
  // does; the program sees argv[0] as given here.
  std::vector<std::string> argv;
  // Written to standard input, which then reaches its end.
  std::string input;
  // Once it has passed, the whole process group is ended.
  std::optional<std::chrono::milliseconds> time_limit;
  // How much of each stream is kept. The rest is still read and dropped, so
  // a program that prints without end neither blocks nor costs memory.
  std::size_t output_limit = kNoOutputLimit;
  std::size_t error_limit = 0;
  // Variables the program does not inherit, besides the AI key, which no
  // program ever gets.
  std::vector<std::string> withheld_variables;
  // "NAME=value" entries set for the program, e.g. by a sandbox that needs
  // its own; they can never bring the AI key back.
  std::vector<std::string> extra_environment;
  // Nothing of this process's environment reaches the program, only
  // `extra_environment`: for a sandbox, whose first process keeps what it
  // was started with readable to what runs inside.
  bool empty_environment = false;
  // The account the program runs as, with no supplementary groups; it
  // does not start when the switch fails. Only root can switch.
  std::optional<uid_t> user;
  // Where the program starts; empty for the caller's current directory.
  std::string working_directory;
  // The program is killed when this process ends in any way, even by
  // SIGKILL or a crash: for helpers (a private X server) that are of no use
  // to anyone else and would otherwise outlive us.
  bool end_with_parent = false;
  // The cgroup.procs file of the control group the program joins before it
  // starts, and all it starts with it; empty to stay in this process's. It
  // still starts where joining fails: the group is an extra bound.
  std::string cgroup_procs;
  // The most address space, in bytes, that the program and what it starts
  // may each take: for a helper that serves untrusted programs (the
  // check's X server), whose requests could otherwise take the host's
  // memory.
  std::optional<long long> address_space_limit;
};

struct ChildResult {
  // The program ended by itself with `exit_status`, or by `signal`; neither
  // when the caller abandoned it.
  bool exited = false;
  int exit_status = -1;
  int signal = 0;
  // Why it was ended from here, if it was.
  bool timed_out = false;
  bool cancelled = false;
  bool abandoned = false;
  // What was kept of standard output and standard error, and whether more
  // came than was kept.
  std::string output;
  std::string error;
  bool output_cut = false;
  bool error_cut = false;
};

// One started program, watched on the default GLib main context: standard
// input fed, both output streams read, a time limit, and one call of the end
// callback. The program always leads a process group of its own, so that
// ending it also ends everything it started, and it always gets the same
// environment policy (ChildEnvironment) and the default actions for the
// signals this process ignores or blocks for itself.
class ChildProcess {
 public:
  using EndCallback = std::function<void(ChildResult)>;

  ChildProcess() = default;
  // A program still running is killed with its group; the end callback does
  // not run then. An abandoned program is left alone.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program; once per object. False, and nothing runs, when it
  // cannot be found or started. Otherwise `on_end` runs exactly once from
  // the main loop: when the program has ended and what it printed has been
  // read, or at once on Abandon. It may destroy this object. An exception it
  // throws is dropped, since it must not unwind through GLib.
  bool Start(ChildOptions options, EndCallback on_end);
  // Asks the whole group to end (SIGTERM), and kills it a moment later if it
  // has not.
  void Cancel();
  // Stops watching and leaves the program running; the end callback runs at
  // once. The program is still reaped when it ends.
  void Abandon();
  // Kills the whole group on the spot. Safe in an exit handler.
  void Kill();
  // Started, and neither ended nor abandoned.
  bool Running() const { return running_; }
  pid_t Pid() const { return pid_; }

 private:
  struct Stream {
    int fd = -1;
    guint watch = 0;
    std::size_t limit = 0;
    std::string* kept = nullptr;
    bool* cut = nullptr;
  };

  static gboolean Readable(gint fd, GIOCondition condition, gpointer stream);
  static gboolean Writable(gint fd, GIOCondition condition, gpointer self);
  static void Ended(GPid pid, gint wait_status, gpointer self);
  static gboolean LimitPassed(gpointer self);
  static gboolean GraceOver(gpointer self);
  static bool ReadAvailable(Stream& stream, std::size_t budget);
  void WatchStream(Stream& stream, int fd, std::size_t limit, std::string* kept, bool* cut);
  void CloseStream(Stream& stream);
  void StopInput();
  void StopWatching();
  void Terminate();
  void SignalGroup(int number) const;
  void Finish();

  pid_t pid_ = 0;
  bool started_ = false;
  bool running_ = false;
  // SIGTERM has gone to the group: whatever it leaves behind is killed when
  // the leader ends.
  bool terminating_ = false;
  EndCallback on_end_;
  ChildResult result_;
  Stream output_;
  Stream error_;
  // Our end of standard input, and what is still to be written to it.
  int input_fd_ = -1;
  guint input_watch_ = 0;
  std::string input_;
  std::size_t written_ = 0;
  guint child_watch_ = 0;
  guint limit_timer_ = 0;
  guint grace_timer_ = 0;
};

}  // namespace tavuno
