// What a pupil's program can do to the X server it draws on, tried through
// whole checks as the window makes them: nothing it does may reach the
// reference, a later check or anyone else, and what it does to itself is a
// verdict against it.
#include <fcntl.h>
#include <glib.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "check/check_run.h"
#include "check/check_runner.h"
#include "check/check_session.h"
#include "tests/check/sandbox_runner.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;

// libX11 through ctypes, as a pupil's program can reach it: errors are
// counted instead of ending the program.
constexpr char kXlib[] =
    "import ctypes, select, time\n"
    "X = ctypes.CDLL('libX11.so.6')\n"
    "X.XOpenDisplay.restype = ctypes.c_void_p\n"
    "X.XOpenDisplay.argtypes = [ctypes.c_char_p]\n"
    "X.XDefaultRootWindow.restype = ctypes.c_ulong\n"
    "X.XCreatePixmap.restype = ctypes.c_ulong\n"
    "d = ctypes.c_void_p(X.XOpenDisplay(None))\n"
    "root = ctypes.c_ulong(X.XDefaultRootWindow(d))\n"
    "ERRORS = []\n"
    "HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(\n"
    "    lambda display, event: ERRORS.append(1) or 0)\n"
    "X.XSetErrorHandler(HANDLER)\n";

// Busy for a moment before it opens its window, so that an attack started
// beside it has taken hold by then.
constexpr char kReference[] =
    "import turtle\nfor i in range(3000000):\n    pass\n"
    "t = turtle.Turtle()\nt.forward(50)\nprint('画好了')\n";

void ExpectUntouched(const std::vector<RunOutcome>& runs) {
  ASSERT_FALSE(runs.empty());
  for (const RunOutcome& run : runs) {
    EXPECT_FALSE(run.time_limit);
    EXPECT_FALSE(run.error) << run.error_output;
    EXPECT_EQ(run.output, "画好了\n") << run.error_output;
    EXPECT_FALSE(run.drawing.empty());
  }
}

class XServerAttackTest : public ::testing::Test {
 protected:
  // One check as the window makes it; `meanwhile` is called every tenth of
  // a second while its programs run.
  CheckResult Check(const std::string& pupil, const std::string& reference,
                    const std::function<void()>& meanwhile = {}) {
    CheckRun run(*runner_, pupil, reference);
    std::optional<CheckRunEnd> end;
    run.Start([&](CheckRunEnd done) { end = std::move(done); },
              [&](CheckStep step) {
                if (step != CheckStep::kRunning) return;
                for (const auto& display : {run.Displays().pupil, run.Displays().reference})
                  if (display) used_sockets_.push_back(display->socket);
              });
    auto next = std::chrono::steady_clock::now();
    while (!end) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5'000);
      if (meanwhile && std::chrono::steady_clock::now() >= next) {
        meanwhile();
        next = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
      }
    }
    EXPECT_FALSE(end->error) << *end->error;
    if (!end->result) return {};
    // Whether a sandbox can be made here, as the runner found out first.
    EXPECT_NE(end->result->verdict.kind, VerdictKind::kSandboxMissing)
        << end->result->verdict.reason;
    return *end->result;
  }

  std::optional<CheckRunner> runner_{std::in_place};
  // The sockets of the servers the checks had.
  std::vector<std::string> used_sockets_;
};

TEST_F(XServerAttackTest, GrabbingTheServerHoldsUpOnlyThePupilsOwnProgram) {
  const CheckResult result = Check(std::string(kXlib) +
                                       "X.XGrabServer(d)\nX.XSync(d, 0)\n"
                                       "select.select([], [], [], 60)\n",
                                   kReference);
  ExpectUntouched(result.reference);
  EXPECT_EQ(result.verdict.kind, VerdictKind::kTimeLimit);
}

TEST_F(XServerAttackTest, KillingEveryOtherClientReachesNoReference) {
  const CheckResult result = Check(
      std::string(kXlib) +
          "end = time.monotonic() + 3\n"
          "while time.monotonic() < end:\n"
          "    r, p, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()\n"
          "    kids = ctypes.POINTER(ctypes.c_ulong)()\n"
          "    if X.XQueryTree(d, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids),\n"
          "                    ctypes.byref(n)):\n"
          "        for i in range(n.value):\n"
          "            X.XKillClient(d, ctypes.c_ulong(kids[i]))\n"
          "    X.XKillClient(d, ctypes.c_ulong(0))\n"
          "    X.XSync(d, 0)\n",
      kReference);
  ExpectUntouched(result.reference);
  EXPECT_EQ(result.verdict.kind, VerdictKind::kDifferent);
}

// The host entry that lets local clients in without a cookie
// (FamilyLocalHost), removed with access control switched on.
TEST_F(XServerAttackTest, LockingLocalClientsOutChangesNoLaterCheck) {
  const CheckResult locking =
      Check(std::string(kXlib) +
                "class Host(ctypes.Structure):\n"
                "    _fields_ = [('family', ctypes.c_int), ('length', ctypes.c_int),\n"
                "                ('address', ctypes.c_char_p)]\n"
                "X.XRemoveHost(d, ctypes.byref(Host(252, 0, b'')))\n"
                "X.XEnableAccessControl(d)\nX.XSync(d, 0)\nprint('画好了')\n",
            kReference);
  EXPECT_NE(locking.verdict.kind, VerdictKind::kSame);
  std::string longer = kReference;
  longer.replace(longer.find("forward(50)"), 11, "forward(60)");
  const CheckResult later = Check(longer, kReference);
  ExpectUntouched(later.reference);
  for (const RunOutcome& run : later.pupil) {
    EXPECT_FALSE(run.error) << run.error_output;
    EXPECT_FALSE(run.drawing.empty());
  }
  EXPECT_EQ(later.verdict.kind, VerdictKind::kDifferent);
}

// Pixmaps of 64 MiB each, kept by the server after the program has ended.
TEST_F(XServerAttackTest, PixmapsLeftBehindStayWithinTheServersMemory) {
  const CheckResult result = Check(std::string(kXlib) +
                                       "X.XSetCloseDownMode(d, 1)\nkept = 0\n"
                                       "for i in range(48):\n"
                                       "    X.XCreatePixmap(d, root, 4096, 4096, 24)\n"
                                       "    X.XSync(d, 0)\n"
                                       "    if ERRORS:\n        break\n"
                                       "    kept += 64\n"
                                       "print(kept)\n",
                                   kReference);
  ExpectUntouched(result.reference);
  // The program's runs share its server: together they get some, so the
  // server did serve them, and never more than its bound.
  int kept = 0;
  for (const RunOutcome& run : result.pupil) {
    ASSERT_FALSE(run.output.empty()) << run.error_output;
    kept += std::stoi(run.output);
  }
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 1024) << "MiB kept by the server";
  EXPECT_EQ(result.verdict.kind, VerdictKind::kDifferent);
}

// Whether `pid` is this process or was started by it, however deep.
bool OurProcess(int pid) {
  for (int at = pid; at > 1;) {
    if (at == getpid()) return true;
    std::ifstream status("/proc/" + std::to_string(at) + "/status");
    std::string line;
    int parent = 0;
    while (std::getline(status, line))
      if (line.rfind("PPid:", 0) == 0) parent = std::stoi(line.substr(5));
    at = parent;
  }
  return false;
}

// Whether the socket of a display number in /tmp/.X11-unix (a file or an
// abstract name) is of a server this test started: the other tests of the
// machine start and end servers of their own there all the time.
bool OursIfADisplay(const std::string& socket) {
  const std::size_t at = socket.find("/tmp/.X11-unix/X");
  if (at == std::string::npos || at > 1) return true;
  std::ifstream lock("/tmp/.X" + socket.substr(at + 16) + "-lock");
  int pid = 0;
  return lock >> pid && OurProcess(pid);
}

// Every X server socket of this test the host shows: files under
// /tmp/.X11-unix and, a few levels down, in the temporary folder; abstract
// names from the kernel's list (with a leading '@').
std::set<std::string> XSockets() {
  std::set<std::string> found;
  std::error_code ignored;
  for (const fs::path& top : {fs::path("/tmp/.X11-unix"), fs::path(g_get_tmp_dir())}) {
    for (auto it = fs::recursive_directory_iterator(
             top, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it.depth() >= 3) it.disable_recursion_pending();
      if (it->is_socket(ignored) && it->path().filename().string().rfind('X', 0) == 0)
        found.insert(it->path().string());
    }
  }
  std::ifstream sockets("/proc/net/unix");
  std::string line;
  while (std::getline(sockets, line)) {
    const std::size_t at = line.find("@/tmp/.X11-unix/X");
    if (at != std::string::npos) found.insert(line.substr(at));
  }
  std::erase_if(found, [](const std::string& socket) { return !OursIfADisplay(socket); });
  return found;
}

// Whether the server behind `socket` takes a client that brings no cookie,
// asked from another account when this test runs as root.
bool TakesAClientWithoutCookie(const std::string& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket.data(),
              std::min(socket.size(), sizeof address.sun_path - 1));
  if (socket[0] == '@') address.sun_path[0] = '\0';
  const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket.size());
  const pid_t pid = fork();
  if (pid == 0) {
    constexpr uid_t kStranger = 65533;
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(kStranger, kStranger, kStranger) != 0 ||
         setresuid(kStranger, kStranger, kStranger) != 0))
      _exit(2);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) _exit(1);
    // Connection setup: little-endian, protocol 11.0, no authorization.
    const char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (write(fd, request, sizeof request) != sizeof request) _exit(1);
    pollfd readable{fd, POLLIN, 0};
    char answer = 0;
    if (poll(&readable, 1, 2000) != 1 || read(fd, &answer, 1) != 1) _exit(1);
    _exit(answer == 1 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(XServerAttackTest, NoOtherAccountReachesACheckServer) {
  const std::set<std::string> before = XSockets();
  const std::string waiting =
      "import tkinter, select\nroot = tkinter.Tk()\nselect.select([], [], [], "
      "2)\nprint('画好了')\n";
  std::set<std::string> seen;
  std::set<std::string> taken;
  Check(waiting, waiting, [&] {
    for (const std::string& socket : XSockets()) {
      if (before.count(socket) || !seen.insert(socket).second) continue;
      if (TakesAClientWithoutCookie(socket)) taken.insert(socket);
    }
  });
  EXPECT_FALSE(seen.empty()) << "no server of the check was found";
  EXPECT_TRUE(taken.empty()) << *taken.begin();
}

// Those started ahead for the next check end with the runner, and no
// server leaves its socket or folder behind.
// The folders of X servers in the temporary folder.
std::set<std::string> XServerFolders() {
  std::set<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(g_get_tmp_dir(), ignored))
    if (entry.path().filename().string().rfind("tavuno-x-", 0) == 0) found.insert(entry.path());
  return found;
}

TEST_F(XServerAttackTest, ServersEndWithTheirCheckAndTheRestWithTheRunner) {
  const std::set<std::string> before = XSockets();
  const std::set<std::string> folders_before = XServerFolders();
  const CheckResult result = Check(kReference, kReference);
  EXPECT_EQ(result.verdict.kind, VerdictKind::kSame);
  ASSERT_EQ(used_sockets_.size(), 2u);
  EXPECT_NE(used_sockets_[0], used_sockets_[1]);
  for (const std::string& socket : used_sockets_)
    EXPECT_FALSE(fs::exists(fs::path(socket).parent_path().parent_path())) << socket;
  runner_.reset();
  for (const std::string& socket : XSockets()) EXPECT_TRUE(before.count(socket)) << socket;
  EXPECT_EQ(XServerFolders(), folders_before);
}

// Tavuno ends by exit() on SIGTERM, with no destructor of its window run.
// A server held by a static object, as a benchmark's runner holds its
// servers, ends with it at exit too.
TEST(XServerExitTest, AnExitWithAServerStillThereLeavesNothingBehind) {
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{TAVUNO_X_SERVER_EXIT_PROBE},
        std::vector<std::string>{TAVUNO_X_SERVER_EXIT_PROBE, "--kept-in-a-static"}}) {
    SCOPED_TRACE(argv.back());
    const ProgramEnd end = testing::RunBounded(argv, std::chrono::seconds(15));
    ASSERT_TRUE(end.exited && end.exit_status == 0) << end.error_output;
    const std::string socket = end.output.substr(0, end.output.find('\n'));
    ASSERT_FALSE(socket.empty());
    EXPECT_FALSE(fs::exists(fs::path(socket).parent_path().parent_path())) << socket;
  }
}

}  // namespace
}  // namespace tavuno
