#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/test_inputs.h"

namespace tavuno {

// Where the program is inside the sandbox; each run gets a fresh, empty
// folder there holding only the program.
inline constexpr char kSandboxFolder[] = "/check";
inline constexpr char kSandboxProgram[] = "/check/main.py";
// Where the harness's files are inside the sandbox, and the server among
// them that Python starts, compiled ahead or as source.
inline constexpr char kSandboxHarnessFolder[] = "/harness";
inline constexpr char kSandboxHarnessCompiled[] = "/harness/harness_server.pyc";
inline constexpr char kSandboxHarnessSource[] = "/harness/harness_server.py";
// Where the seccomp filter each run installs is inside the sandbox.
inline constexpr char kSandboxFilter[] = "/run-filter.bpf";
// Where a sandbox that draws finds its X server's socket and cookie.
inline constexpr char kSandboxXSocket[] = "/tmp/.X11-unix/X0";
inline constexpr char kSandboxXauthority[] = "/xauthority";

// The seed random gets in both programs, so that they draw the same numbers.
inline constexpr int kCheckSeed = 2024;

// Limits each run gets inside the sandbox.
inline constexpr int kCpuSeconds = 5;
inline constexpr std::chrono::milliseconds kRunWallLimit{10'000};
// Kept of each run's standard output, standard error (Python's traceback is
// all a check reads there) and the harness's report; the rest is dropped.
inline constexpr std::size_t kRunOutputKept = 1 << 20;
inline constexpr std::size_t kRunErrorKept = 64 << 10;
inline constexpr std::size_t kRunReportKept = 16 << 20;
inline constexpr long long kAddressSpaceBytes = 1LL << 30;
inline constexpr long long kFileSizeBytes = 16LL << 20;
inline constexpr int kProcessCap = 32;
// The working folder and /tmp are kept in memory, each at most this big:
// what a program writes never reaches the host's disk, and the file-size
// limit alone would not stop a program that writes many files.
inline constexpr long long kScratchBytes = 32LL << 20;
// And holds at most this many files and folders: each costs the kernel
// memory of its own, which the size above does not count.
inline constexpr int kScratchFiles = 4096;

// The check's X server's memory, its screen and all that its clients make
// it keep: enough for any drawing a pupil's program makes, far less than a
// program that keeps pixmaps without end would take.
inline constexpr long long kXServerAddressSpaceBytes = 512LL << 20;

// The user a sandbox runs as when Tavuno runs as root: the kernel never
// limits the processes of uid 0, so a fork bomb would not stop there.
inline constexpr uid_t kUnprivilegedUid = 65534;

// A top-level path of the host that the sandbox shows as well: a symlink
// into /usr on a merged-/usr system, else a folder bound read-only.
struct RootLink {
  std::string path;
  // Empty when `path` is a folder.
  std::string symlink_target;
};

// One X server's files on the host: its socket and the Xauthority file
// with the only cookie it accepts.
struct XServerFiles {
  std::string socket;
  std::string xauthority;
};

// The programs that set up a sandbox, as found on this host.
struct SandboxTools {
  std::string bwrap;
};

struct SandboxSettings {
  SandboxTools tools;
  // Enter the sandbox as kUnprivilegedUid (Tavuno runs as root).
  bool drop_to_unprivileged_user = false;
  // How /bin, /lib and /lib64 look on the host.
  std::vector<RootLink> root_links;
  // The host file shown as kSandboxProgram (read-only); empty to show none.
  std::string program_file;
  // The folder of the harness's files (WriteHarness), shown as
  // kSandboxHarnessFolder (read-only); empty to show none.
  std::string harness_folder;
  // Those files are compiled by this host's Python (CompileHarnessCommand);
  // otherwise they are source, compiled at every start.
  bool harness_compiled = false;
  // The seccomp filter (RunFilterBpf) shown as kSandboxFilter (read-only);
  // empty to show none.
  std::string filter_file;
  // The program's own X server, when it draws: shown as kSandboxXSocket
  // and kSandboxXauthority, and nothing else of it.
  std::optional<XServerFiles> display;
};

// bwrap from PATH; empty when it is missing.
SandboxTools FindSandboxTools();

// How /bin, /lib and /lib64 are on this host; those that do not exist are
// left out.
std::vector<RootLink> HostRootLinks();

// The command that runs `inside` (absolute paths under /usr) in a sandbox:
// new user, PID, network, IPC and UTS namespaces, ended with its parent,
// in a session of its own; /usr read-only, an empty /tmp, a working folder
// holding only the program, /proc, a minimal /dev with an empty /dev/shm,
// the fonts Tk needs and the seccomp filter, and nothing else of the host;
// everything but /tmp, the working folder and /dev/shm read-only;
// an environment of its own. The command must be started with an empty
// environment (a sandbox can read the environment its first process
// inherited) and as SandboxUser.
std::vector<std::string> SandboxArgv(const SandboxSettings& settings,
                                     const std::vector<std::string>& inside);

// The command that runs Xvfb as display :0 in a sandbox of its own (no
// network, its own /tmp), listening only on a socket in the host folder
// `socket_folder` and taking only clients with the cookie in the host file
// `xauthority`. Started with an empty environment and as SandboxUser, like
// the programs' sandboxes.
std::vector<std::string> XServerArgv(const SandboxSettings& settings,
                                     const std::string& socket_folder,
                                     const std::string& xauthority);

// The account a sandbox must be started as; none to stay this one.
std::optional<unsigned> SandboxUser(const SandboxSettings& settings);

// The command inside the sandbox that runs the program at `program_path`
// through the harness once for each list of answers, every run under the
// limits above and `wall_limit`, side by side. It prints each run's end as
// SplitRuns reads it. The harness is started from `harness_server`, the
// server's file, compiled or source, among the harness's other files; each
// run installs the seccomp filter at `filter_path`, none when that is
// empty.
std::vector<std::string> HarnessCommand(const std::vector<Answers>& runs,
                                        std::chrono::milliseconds wall_limit = kRunWallLimit,
                                        const std::string& program_path = kSandboxProgram,
                                        const std::string& harness_server = kSandboxHarnessSource,
                                        const std::string& filter_path = {});

// The command that compiles every file of the harness in the folder
// `source` into the new folder `compiled`, as the sandbox's Python reads
// them there: apart from their sources, which Python would otherwise
// compile again at each start.
std::vector<std::string> CompileHarnessCommand(const std::string& source,
                                               const std::string& compiled);

// How much of what HarnessCommand prints for `runs` runs is worth keeping:
// each run's output, error output and report, kept whole, as JSON writes
// them.
std::size_t HarnessOutputLimit(std::size_t runs);

}  // namespace tavuno
