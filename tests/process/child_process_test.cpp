/*
 * Runs real programs through ChildProcess and checks what comes back: output, exit status,
 * environment, identity, signals and the fate of the process group. A test fills a ChildOptions,
 * starts the child with a callback that stores its ChildResult in an Ending, and then turns GLib's
 * default main loop until that callback has run. Without this turning a normal end would never be
 * seen, so the waits go through PumpUntil or PumpFor, and RunToEnd bundles the whole sequence for
 * the simple cases. Some expectations differ for root, since other accounts cannot switch
 * identity.
 */
#include "process/child_process.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using namespace std::chrono_literals;
using testing::ProcessRuns;
using testing::ScopedEnv;
using testing::TempDir;

// Turns the default main loop until `done` holds; false if `limit` passed
// first.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so one that already holds gives true without turning
  // the loop, and one that comes true during the last turn still counts after the deadline.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE keeps the iteration from blocking, so the deadline is noticed even when no event
    // arrives. The sleep of one millisecond comes only after a turn that dispatched nothing, which
    // spares the processor without slowing a busy stream.
    if (!g_main_context_iteration(nullptr, FALSE)) ::usleep(1000);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  // The limit lies a second beyond the time asked for, so it is the condition that normally ends
  // the wait and the result can be ignored.
  PumpUntil([&] { return std::chrono::steady_clock::now() > until; }, time + 1s);
}

ChildOptions Bash(const std::string& script) {
  ChildOptions options;
  // The script is a single argument, so it needs no further quoting on its way to bash.
  options.argv = {"bash", "-c", script};
  return options;
}

// What the end callback was given, and how often it ran.
struct Ending {
  int calls = 0;
  ChildResult result;
};

ChildProcess::EndCallback Record(Ending& ending) {
  // The callback holds a reference, so the Ending must live as long as the callback can still be
  // called.
  return [&ending](ChildResult result) {
    ++ending.calls;
    ending.result = std::move(result);
  };
}

ChildResult RunToEnd(ChildOptions options) {
  ChildProcess child;
  Ending ending;
  // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
  // start the wait below runs to its full 20 seconds and a default ChildResult is returned.
  EXPECT_TRUE(child.Start(std::move(options), Record(ending)));
  EXPECT_TRUE(PumpUntil([&] { return ending.calls > 0; }));
  return ending.result;
}

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  // The values run through 0 to 250 and repeat every 251 bytes: index 35 gives 245, index 36 gives
  // 252 % 251 = 1. As 251 divides no power of two, losing or doubling a block of, say, 4096 bytes
  // shifts all that follows and shows in the comparison.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

TEST(ChildProcessTest, StandardInputBytesReachTheChild) {
  struct Row {
    std::string name;
    std::string input;
    std::string script;
    std::string output;
  };
  const std::string big = Pattern(8 << 20);  // far more than a socket buffer holds
  // The length 5 given with the literal keeps the NUL and what follows it; without it the string
  // would end after the "a". In the first row cat must meet an end of input, or "end" would never
  // be printed.
  const std::vector<Row> rows = {
      {"no input is an empty input", "", "cat; echo end", "end\n"},
      {"any bytes, no final line break", std::string("a\0b\xff\r", 5), "cat",
       std::string("a\0b\xff\r", 5)},
      {"more than fits in one write", big, "cat", big},
      {"a program that reads none of it", big, "echo gone", "gone\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChildOptions options = Bash(row.script);
    options.input = row.input;
    const ChildResult result = RunToEnd(std::move(options));
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_status, 0);
    // Compared inside EXPECT_TRUE so that a failure prints a size and not megabytes of bytes.
    EXPECT_TRUE(result.output == row.output) << result.output.size() << " bytes came back";
  }
}

TEST(ChildProcessTest, EachStreamIsKeptUpToItsLimitAndTheRestDrained) {
  struct Row {
    std::string name;
    std::size_t printed_output, printed_error;
    std::size_t output_limit, error_limit;
    std::size_t kept_output, kept_error;
    bool output_cut, error_cut;
  };
  constexpr std::size_t kMiB = 1 << 20;
  // A stream counts as cut only when something was dropped: 10 bytes at a limit of 10 are whole,
  // 11 keep 10 and are cut, and a single byte at a limit of 0 keeps nothing and is cut.
  const std::vector<Row> rows = {
      {"exactly the limit", 10, 0, 10, 0, 10, 0, false, false},
      {"one byte over", 11, 1, 10, 0, 10, 0, true, true},
      {"the streams apart", 5, 7, 100, 100, 5, 7, false, false},
      {"100 MB on each", 100000000, 100000000, kMiB, kMiB, kMiB, kMiB, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChildOptions options =
        Bash("head -c " + std::to_string(row.printed_output) + " /dev/zero | tr '\\0' o; head -c " +
             std::to_string(row.printed_error) + " /dev/zero | tr '\\0' e >&2");
    options.output_limit = row.output_limit;
    options.error_limit = row.error_limit;
    const ChildResult result = RunToEnd(std::move(options));
    // This is the status of the last tr, the one writing to the error stream. Had that stream been
    // closed at its limit, tr would have died of SIGPIPE; had it been left unread, tr would have
    // blocked for good.
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.output, std::string(row.kept_output, 'o'));
    EXPECT_EQ(result.error, std::string(row.kept_error, 'e'));
    EXPECT_EQ(result.output_cut, row.output_cut);
    EXPECT_EQ(result.error_cut, row.error_cut);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // The peak covers the whole life of this process, so tests run before this one count too. The
  // bound is 100 MiB, while the last row prints 200 MB: holding it all before cutting would go
  // over.
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak memory in KiB";
}

// The program leaves a grandchild that ignores SIGTERM and prints its pid;
// however the program is ended from here, the grandchild goes too.
TEST(ChildProcessTest, EndingItFromHereReachesTheWholeGroup) {
  enum class How { kTimeLimit, kCancel, kKill };
  struct Row {
    std::string name;
    std::string leader;
    How how;
    int signal;
  };
  // The signal is the one that ends the leader. Even where SIGTERM is enough for the leader, the
  // grandchild ignores it, so SIGKILL has to follow for the group to be gone.
  const std::vector<Row> rows = {
      {"time limit", "sleep 30", How::kTimeLimit, SIGTERM},
      {"time limit, all ignore SIGTERM", "trap '' TERM; sleep 30", How::kTimeLimit, SIGKILL},
      {"cancel", "sleep 30", How::kCancel, SIGTERM},
      {"cancel, all ignore SIGTERM", "trap '' TERM; sleep 30", How::kCancel, SIGKILL},
      {"kill", "trap '' TERM; sleep 30", How::kKill, SIGKILL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto start = std::chrono::steady_clock::now();
    // An ignored signal stays ignored across exec, and exec lets sleep keep the subshell's pid, so
    // the number printed by $! is that of the sleep itself.
    ChildOptions options = Bash("(trap '' TERM; exec sleep 30) & echo $!; " + row.leader);
    if (row.how == How::kTimeLimit) options.time_limit = 300ms;
    ChildProcess child;
    Ending ending;
    ASSERT_TRUE(child.Start(std::move(options), Record(ending)));
    if (row.how != How::kTimeLimit) {
      // Gives the shell time to set its trap and print the pid. A signal sent at once could find
      // neither done.
      PumpFor(300ms);
      row.how == How::kCancel ? child.Cancel() : child.Kill();
    }
    ASSERT_TRUE(PumpUntil([&] { return ending.calls > 0; }));
    // Far below the 30 seconds of the sleeps, so the end must have come from the signals.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    const ChildResult& result = ending.result;
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.signal, row.signal);
    EXPECT_EQ(result.timed_out, row.how == How::kTimeLimit);
    EXPECT_EQ(result.cancelled, row.how == How::kCancel);
    ASSERT_FALSE(result.output.empty());
    EXPECT_FALSE(ProcessRuns(std::stoi(result.output))) << "the grandchild still runs";
  }
}

// A syntax check overtaken by an edit is simply dropped.
TEST(ChildProcessTest, DroppingARunningChildKillsItsGroupWithoutACallback) {
  TempDir dir;
  const std::string pid_file = dir / "grandchild";
  Ending ending;
  pid_t leader = 0;
  {
    ChildProcess child;
    // The pid goes to a file because no callback will hand over the output of a dropped child.
    ASSERT_TRUE(child.Start(Bash("(exec sleep 30) & echo $! > '" + pid_file + "'; exec sleep 30"),
                            Record(ending)));
    // Read now, as the object is gone after this block, whose end is what drops the child.
    leader = child.Pid();
    ASSERT_TRUE(PumpUntil([&] { return !testing::ReadFile(pid_file).empty(); }));
  }
  const int grandchild = std::stoi(testing::ReadFile(pid_file));
  // Leaves time for a callback that should not come to show itself in the count.
  PumpFor(100ms);
  EXPECT_FALSE(ProcessRuns(leader));
  EXPECT_FALSE(ProcessRuns(grandchild));
  EXPECT_EQ(ending.calls, 0);
}

// Closing the window while the Python editor is open leaves the editor
// open; it is still reaped when it ends.
TEST(ChildProcessTest, AbandonLeavesItRunningAndEndsTheWaitAtOnce) {
  ChildProcess child;
  Ending ending;
  ChildOptions options;
  options.argv = {"sleep", "30"};
  ASSERT_TRUE(child.Start(std::move(options), Record(ending)));
  child.Abandon();
  // No turn of the main loop lies between Abandon and this check, so the callback must have run
  // inside the call.
  EXPECT_EQ(ending.calls, 1);
  EXPECT_TRUE(ending.result.abandoned);
  EXPECT_FALSE(child.Running());
  PumpFor(200ms);
  ASSERT_TRUE(ProcessRuns(child.Pid()));
  ::kill(child.Pid(), SIGKILL);
  // Looks without reaping: only the child's own watch may do that.
  auto reaped = [&] {
    siginfo_t info{};
    // With WNOHANG the call gives 0 both while the child runs and while it waits to be reaped. It
    // fails only once the process is no longer a child to wait for, which means that it was
    // reaped.
    return ::waitid(P_PID, child.Pid(), &info, WEXITED | WNOHANG | WNOWAIT) < 0;
  };
  EXPECT_TRUE(PumpUntil(reaped, 5s)) << "not reaped";
  EXPECT_EQ(ending.calls, 1);
}

TEST(ChildProcessTest, TheEnvironmentNeverHoldsTheAiKey) {
  ScopedEnv key("TAVUNO_AI_API_KEY", "sk-secret");
  ScopedEnv kept("TAVUNO_TEST_KEPT", "kept");
  ScopedEnv home("HOME", "/home/pupil");
  struct Row {
    std::string name;
    std::vector<std::string> withheld;
    std::vector<std::string> extra;
    std::vector<std::string> present;
    std::vector<std::string> absent_names;
  };
  // The second row tries the key with a value, as a bare name and with an empty value; none of
  // these may bring the name into the child.
  const std::vector<Row> rows = {
      {"nothing asked", {}, {}, {"TAVUNO_TEST_KEPT=kept", "HOME=/home/pupil"}, {}},
      {"the key asked for explicitly",
       {},
       {"TAVUNO_AI_API_KEY=sk-other", "TAVUNO_AI_API_KEY", "TAVUNO_AI_API_KEY="},
       {"TAVUNO_TEST_KEPT=kept"},
       {}},
      {"extra variables on top, one withheld",
       {"TAVUNO_TEST_KEPT"},
       {"SANDBOX_NAME=box", "HOME=/nowhere"},
       {"SANDBOX_NAME=box", "HOME=/nowhere"},
       {"TAVUNO_TEST_KEPT"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChildOptions options;
    options.argv = {"env"};
    options.withheld_variables = row.withheld;
    options.extra_environment = row.extra;
    std::istringstream printed(RunToEnd(std::move(options)).output);
    std::map<std::string, int> names;
    std::set<std::string> lines;
    for (std::string line; std::getline(printed, line);) {
      ++names[line.substr(0, line.find('='))];
      lines.insert(line);
    }
    EXPECT_EQ(names.count("TAVUNO_AI_API_KEY"), 0u);
    // An extra entry replaces the inherited one rather than doubling it.
    for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name;
    // The inherited variables must still be there when extra ones are given.
    EXPECT_EQ(names.count("PATH"), 1u);
    for (const std::string& line : row.present) EXPECT_TRUE(lines.contains(line)) << line;
    for (const std::string& name : row.absent_names) EXPECT_EQ(names.count(name), 0u) << name;
  }
}

TEST(ChildProcessTest, AnEmptyEnvironmentHoldsOnlyTheExtraVariablesAndNeverTheKey) {
  ScopedEnv key("TAVUNO_AI_API_KEY", "sk-secret");
  ScopedEnv kept("TAVUNO_TEST_KEPT", "kept");
  ChildOptions options;
  // A full path, since the child's environment will have no PATH.
  options.argv = {"/usr/bin/env"};
  options.empty_environment = true;
  options.extra_environment = {"SANDBOX_NAME=box", "TAVUNO_AI_API_KEY=sk-other"};
  EXPECT_EQ(RunToEnd(std::move(options)).output, "SANDBOX_NAME=box\n");
}

TEST(ChildProcessTest, RunsAsTheGivenAccountWithoutGroupsOrNotAtAll) {
  ChildOptions options;
  options.argv = {"/bin/sh", "-c", "id -u; id -g; id -G"};
  options.user = 65534;
  // A supplementary group of this process's, which the program must not
  // keep.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  getgroups(static_cast<int>(groups.size()), groups.data());
  const gid_t extra_group = 4711;
  // Replaces the group list by one known group, so that its absence in the child means something.
  // The old list, read above, is put back before the checks.
  const bool grouped = geteuid() == 0 && setgroups(1, &extra_group) == 0;
  const ChildResult result = RunToEnd(std::move(options));
  if (grouped) setgroups(groups.size(), groups.data());
  if (geteuid() == 0) {
    EXPECT_TRUE(grouped);
    // The lines are user, group and all groups. Only the user was set, yet the group follows it,
    // and 4711 is missing from the last line.
    EXPECT_EQ(result.output, "65534\n65534\n65534\n");
  } else {
    // Only root can switch: the program must not run as this account.
    EXPECT_EQ(result.output, "");
    // The start itself succeeds, as RunToEnd expects, so the refusal shows only in this status and
    // the empty output.
    EXPECT_EQ(result.exit_status, 127);
  }
}

// The limit reaches what the program starts: here a shell's Python.
TEST(ChildProcessTest, AnAddressSpaceLimitStopsAllocationsBeyondIt) {
  // The run without a limit shows that 512 MiB can be had here, so the failure in the other run
  // comes from the limit of 256 MiB.
  for (const bool limited : {true, false}) {
    ChildOptions options;
    options.argv = {"/bin/sh", "-c",
                    "python3 -c 'b = bytearray(512 << 20); print(\"allocated\")' 2>&1 | tail -1"};
    if (limited) options.address_space_limit = 256LL << 20;
    const ChildResult result = RunToEnd(std::move(options));
    EXPECT_EQ(result.output, limited ? "MemoryError\n" : "allocated\n") << "limited: " << limited;
  }
}

// This process ignores SIGPIPE and SIGXFSZ and may block signals for its
// own reasons; a started program meets them as from a shell.
TEST(ChildProcessTest, DefaultSignalActionsAndMaskAreRestored) {
  const auto previous_pipe = ::signal(SIGPIPE, SIG_IGN);
  const auto previous_size = ::signal(SIGXFSZ, SIG_IGN);
  sigset_t blocked, previous_mask;
  ::sigemptyset(&blocked);
  ::sigaddset(&blocked, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_mask);
  ChildOptions options;
  // grep reads its own status, with no shell in between that could change the signals first.
  options.argv = {"grep", "-E", "^Sig(Ign|Blk):", "/proc/self/status"};
  const ChildResult result = RunToEnd(std::move(options));
  ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  ::signal(SIGXFSZ, previous_size);
  ::signal(SIGPIPE, previous_pipe);

  std::map<std::string, unsigned long long> masks;
  std::istringstream printed(result.output);
  for (std::string line; std::getline(printed, line);) {
    // A line such as "SigBlk:" followed by a tab and hex digits splits into its first six letters
    // and the number after the colon; stoull skips the tab.
    masks[line.substr(0, 6)] = std::stoull(line.substr(7), nullptr, 16);
  }
  ASSERT_EQ(masks.size(), 2u) << result.output;
  // Signal n is bit n - 1 of the mask, so SIGPIPE, number 13, is bit 12 or 0x1000. Just these two
  // bits are checked, as other signals may have been ignored before this test.
  EXPECT_EQ(masks["SigIgn"] & (1ULL << (SIGPIPE - 1)), 0u);
  EXPECT_EQ(masks["SigIgn"] & (1ULL << (SIGXFSZ - 1)), 0u);
  EXPECT_EQ(masks["SigBlk"], 0u);
}

// However the program ends and whatever is called after, the callback runs
// once; one that throws, or that drops the object, harms nothing.
TEST(ChildProcessTest, TheEndCallbackRunsExactlyOnce) {
  using Calls = std::vector<void (ChildProcess::*)()>;
  struct Row {
    std::string name;
    std::string script;
    // Called one after the other right after the start, while the object
    // lives.
    Calls after_start;
  };
  const std::vector<Row> rows = {
      {"ends by itself", "exit 3", {}},
      {"cancelled twice", "sleep 30", {&ChildProcess::Cancel, &ChildProcess::Cancel}},
      {"killed, then abandoned before it is reaped",
       "sleep 30",
       {&ChildProcess::Kill, &ChildProcess::Abandon}},
      {"abandoned, then everything else",
       "sleep 1",
       {&ChildProcess::Abandon, &ChildProcess::Abandon, &ChildProcess::Cancel,
        &ChildProcess::Kill}},
  };
  for (const Row& row : rows) {
    for (const bool drop_it : {false, true}) {
      SCOPED_TRACE(row.name + (drop_it ? ", the callback drops the object" : ""));
      auto child = std::make_unique<ChildProcess>();
      int calls = 0;
      // Counting and reading drop_it come before the reset, because destroying the object may
      // destroy this lambda with its captures. Nothing captured may be used after it.
      ASSERT_TRUE(child->Start(Bash(row.script), [&](ChildResult) {
        ++calls;
        if (drop_it) child.reset();
        throw std::runtime_error("thrown by the end callback");
      }));
      auto call_all = [&](const Calls& calls_to_make) {
        for (auto call : calls_to_make) {
          // Looked at before each call, since Abandon runs the callback at once and may empty the
          // pointer in the middle of the list.
          if (child) {
            EXPECT_NO_THROW(((*child).*call)());
          }
        }
      };
      call_all(row.after_start);
      // The exception must not come out through the main loop either. A wait that runs out is
      // noticed by the count below.
      EXPECT_NO_THROW(PumpUntil([&] { return calls > 0; }));
      call_all({&ChildProcess::Cancel, &ChildProcess::Abandon, &ChildProcess::Kill});
      EXPECT_NO_THROW(PumpFor(200ms));
      EXPECT_EQ(calls, 1);
    }
  }
}

TEST(ChildProcessTest, StartsInTheGivenFolderOrNotAtAll) {
  TempDir dir;
  struct Row {
    std::vector<std::string> argv;
    std::string working_directory;
    bool started;
  };
  // A missing folder, an unknown program and an empty argv must all be reported by Start itself,
  // without a callback.
  const std::vector<Row> rows = {
      {{"pwd"}, dir.path().string(), true},
      {{"pwd"}, dir / "missing", false},
      {{"no-such-program-tavuno"}, "", false},
      {{}, "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.working_directory + " " + (row.argv.empty() ? "" : row.argv[0]));
    ChildProcess child;
    Ending ending;
    ChildOptions options;
    options.argv = row.argv;
    options.working_directory = row.working_directory;
    EXPECT_EQ(child.Start(std::move(options), Record(ending)), row.started);
    // A row that did not start still waits 200 ms, so that a stray callback would be counted.
    PumpUntil([&] { return ending.calls > 0; }, row.started ? 5s : 200ms);
    EXPECT_EQ(ending.calls, row.started ? 1 : 0);
    if (row.started) {
      EXPECT_EQ(ending.result.output, row.working_directory + "\n");
    }
  }
}

// The program is in its control group before its own first instruction,
// still as this account (root's file, 0600, is no one else's to write).
TEST(ChildProcessTest, JoinsTheGivenControlGroupBeforeItStarts) {
  TempDir dir;
  // An ordinary file takes the place of the control group's own, so what was written to it can be
  // read back.
  const std::string procs = dir / "cgroup.procs";
  std::ofstream{procs};
  std::filesystem::permissions(
      procs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ChildOptions options = Bash("cat " + procs);
  options.cgroup_procs = procs;
  // The new account cannot write root's file, so the join has to happen before the switch of
  // identity.
  if (geteuid() == 0) options.user = 65534;
  const ChildResult joined = RunToEnd(std::move(options));
  EXPECT_TRUE(joined.exited);
  // As root the program runs under the other account and cannot read the file, so its output says
  // nothing. Otherwise cat shows that the entry was there before it ran.
  if (geteuid() != 0) {
    EXPECT_EQ(joined.output, "0");
  }
  std::ifstream written(procs);
  // In cgroup.procs a 0 stands for the writing process itself, so the child can join without
  // knowing its pid.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "0");
  // Where it cannot join, it still starts.
  options = Bash("echo started");
  // The folder does not exist, so the file cannot be opened.
  options.cgroup_procs = dir / "missing/cgroup.procs";
  EXPECT_EQ(RunToEnd(std::move(options)).output, "started\n");
}

// A helper started to end with us dies with us however we end, even by
// SIGKILL; any other program is left alone, as a pupil's editor must be.
TEST(ChildProcessTest, OnlyAHelperStartedSoEndsWithItsParent) {
  for (const bool end_with_parent : {true, false}) {
    TempDir dir;
    const std::string pid_file = (dir.path() / "pid").string();
    ChildOptions options;
    options.argv = {TAVUNO_PARENT_PROBE, pid_file};
    if (end_with_parent) options.argv.push_back("end-with-parent");
    ChildProcess probe;
    Ending ending;
    ASSERT_TRUE(probe.Start(std::move(options), Record(ending)));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(pid_file); }));
    int sleeper = 0;
    std::ifstream(pid_file) >> sleeper;
    // Also keeps a pid of 0 from the kill at the end, where it would mean this test's own process
    // group.
    ASSERT_GT(sleeper, 0);
    ASSERT_TRUE(ProcessRuns(sleeper));
    ::kill(probe.Pid(), SIGKILL);
    // Waits until the probe's death has been reported before asking what became of the sleeper.
    ASSERT_TRUE(PumpUntil([&] { return ending.calls > 0; }));
    EXPECT_EQ(ProcessRuns(sleeper), !end_with_parent) << "end with parent: " << end_with_parent;
    ::kill(sleeper, SIGKILL);
  }
}

}  // namespace
}  // namespace tavuno
