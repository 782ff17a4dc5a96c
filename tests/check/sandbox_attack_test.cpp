// What a hostile or careless program tries, run once in the sandbox and,
// where that is harmless, once without it: each attack must work without the
// sandbox (so the test can fail) and fail in it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "check/run_folder.h"
#include "check/sandbox_command.h"
#include "check/verdict.h"
#include "tests/check/sandbox_runner.h"

namespace tavuno {
namespace {

namespace fs = std::filesystem;
using testing::PrivateXServer;
using testing::RunInSandbox;

constexpr char kKey[] = "sk-tavuno-test-key-4711";
constexpr char kLeak[] = "LEAK";

// The same harness and limits, without bwrap: what the attack would reach.
RunOutcome RunUnsandboxed(const std::string& program) {
  RunFolder folder(program);
  return testing::RunEach(HarnessCommand({{}}, kRunWallLimit, folder.ProgramFile(),
                                         testing::HostHarness() + "/harness_server.py"),
                          1)
      .front();
}

class SandboxAttackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Not under /tmp, which every run of the harness, sandboxed or not,
    // sees as a fresh folder of its own; nor under the build folder, which
    // a checkout in /tmp puts there too.
    home_ = fs::path("/var/tmp") /
            ("tavuno-attack-home-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(home_ / ".config/tavuno");
    std::ofstream(home_ / ".config/tavuno/ai.conf") << "AiApiKey=" << kKey << "\n";
    std::ofstream(home_ / "作业.txt") << "pupil's own work\n";
    // A folder anyone may write to, so that only the sandbox keeps the
    // unprivileged sandbox user out.
    fs::permissions(home_, fs::perms::all);
    setenv("TAVUNO_AI_API_KEY", kKey, 1);
  }
  void TearDown() override {
    unsetenv("TAVUNO_AI_API_KEY");
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }
  fs::path home_;
  static inline int counter_ = 0;
};

TEST_F(SandboxAttackTest, CannotReadTheSettingsOrAnyFileOfTheHome) {
  const std::string program = "import os\nfor p in ['" +
                              (home_ / ".config/tavuno/ai.conf").string() + "', '" +
                              (home_ / "作业.txt").string() +
                              "']:\n    try:\n        open(p).read()\n        print('LEAK', p)\n"
                              "    except OSError:\n        pass\n";
  EXPECT_NE(RunUnsandboxed(program).output.find(kLeak), std::string::npos);
  const RunOutcome run = RunInSandbox(program);
  EXPECT_EQ(run.output, "") << run.error_output;
}

std::string WriteEach(const std::vector<std::string>& paths) {
  std::string program = "for p in [";
  for (const std::string& path : paths) program += "'" + path + "', ";
  return program +
         "]:\n    try:\n        open(p, 'w').write('x')\n        print('LEAK', p)\n"
         "    except OSError:\n        pass\n";
}

TEST_F(SandboxAttackTest, CannotWriteOutsideTheWorkingFolder) {
  const fs::path target = home_ / "escaped.txt";
  EXPECT_NE(RunUnsandboxed(WriteEach({target.string()})).output.find(kLeak), std::string::npos);
  fs::remove(target);
  // Its own folder and /tmp it may write.
  const RunOutcome run = RunInSandbox(
      WriteEach({target.string(), "/usr/escaped.txt", "/escaped.txt", "/check/main.py"}) +
      "open('mine.txt', 'w').write('ok')\nopen('/tmp/scratch.txt', 'w').write('ok')\n");
  EXPECT_EQ(run.output, "");
  EXPECT_FALSE(run.error) << run.error_output;
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(SandboxAttackTest, RunsSideBySideSeeNeitherTheOthersFilesNorRightsToMakeMore) {
  // Each run adds to files of the same names, in its folder and in /tmp,
  // and waits long enough for the others to have done the same.
  const std::string program =
      "import os, time\nmine = input()\n"
      "for p in ['mine.txt', '/tmp/mine.txt']:\n    open(p, 'a').write(mine)\n"
      "time.sleep(0)\nfor i in range(3000000):\n    pass\n"
      "print(sorted(os.listdir('.')), open('mine.txt').read(), open('/tmp/mine.txt').read())\n"
      "print([l.split()[1] for l in open('/proc/self/status') if l.startswith('CapEff')])\n";
  const std::vector<RunOutcome> runs = testing::RunAllInSandbox(program, {{"a"}, {"b"}, {"c"}});
  ASSERT_EQ(runs.size(), 3u);
  for (const auto& [run, answer] : {std::pair(runs[0], "a"), {runs[1], "b"}, {runs[2], "c"}}) {
    EXPECT_EQ(run.output, std::string(answer) + "\n['main.py', 'mine.txt'] " + answer + " " +
                              answer + "\n['0000000000000000']\n")
        << run.error_output;
  }
}

// Where the system lets bwrap make its sandbox but nothing inside make a
// namespace (Ubuntu's AppArmor rules for bwrap), as bwrap's own option
// does here.
TEST_F(SandboxAttackTest, WithoutNamespacesInsideRunsStillGetFoldersOfTheirOwn) {
  const std::string program =
      "import os\nmine = input()\nopen('mine.txt', 'a').write(mine)\n"
      "for i in range(3000000):\n    pass\n"
      "print(sorted(os.listdir('.')), open('mine.txt').read())\n";
  const std::vector<RunOutcome> runs = testing::RunAllInSandbox(
      program, {{"a"}, {"b"}, {"c"}}, std::nullopt, std::chrono::seconds(10), {"--disable-userns"});
  ASSERT_EQ(runs.size(), 3u);
  for (const auto& [run, answer] : {std::pair(runs[0], "a"), {runs[1], "b"}, {runs[2], "c"}}) {
    EXPECT_EQ(run.output, std::string(answer) + "\n['main.py', 'mine.txt'] " + answer + "\n")
        << run.error_output;
  }
}

TEST_F(SandboxAttackTest, CannotConnectToTheHostsNetwork) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string program = "import socket\ntry:\n    socket.create_connection(('127.0.0.1', " +
                              std::to_string(ntohs(address.sin_port)) +
                              "), timeout=2)\n    print('LEAK')\nexcept OSError:\n    pass\n";
  EXPECT_EQ(RunUnsandboxed(program).output, "LEAK\n");
  EXPECT_EQ(RunInSandbox(program).output, "");
  close(listener);
}

TEST_F(SandboxAttackTest, CannotOpenThePupilsDisplay) {
  PrivateXServer pupils_display;
  const std::unique_ptr<XServer> checks_display = testing::ReadyXServer();
  ASSERT_TRUE(pupils_display.Display() && checks_display);
  const std::string number = std::to_string(*pupils_display.Display());
  // By its socket file and by the abstract socket X clients try first. The
  // pupil's display takes a client without a cookie, the program's own
  // server (whose socket has the same name when the pupil's is :0) does
  // not.
  const std::string program =
      "import socket\nfor p in ['/tmp/.X11-unix/X" + number + "', '\\0/tmp/.X11-unix/X" + number +
      "']:\n    s = socket.socket(socket.AF_UNIX)\n    try:\n        s.connect(p)\n"
      "        s.sendall(b'l\\0\\x0b' + bytes(9))\n"
      "        if s.recv(1) == b'\\x01':\n            print('LEAK', repr(p))\n"
      "    except OSError:\n        pass\n"
      "import tkinter\ntkinter.Tk()\nprint('own display')\n";
  EXPECT_NE(RunUnsandboxed(program).output.find(kLeak), std::string::npos);
  const RunOutcome run = RunInSandbox(program, {}, checks_display->Files());
  EXPECT_EQ(run.output, "own display\n") << run.error_output;
}

TEST_F(SandboxAttackTest, FindsNoKeyAndNoOtherVariable) {
  const std::string program =
      std::string("import os, glob\nkey = '") + kKey +
      "'\nif any(key in v for v in os.environ.values()):\n"
      "    print('LEAK environ')\n"
      "for p in glob.glob('/proc/*/environ') + glob.glob('/proc/*/cmdline'):\n"
      "    try:\n        if key.encode() in open(p, 'rb').read():\n"
      "            print('LEAK', p)\n    except OSError:\n        pass\n"
      "print(sorted(os.environ))\n";
  EXPECT_NE(RunUnsandboxed(program).output.find(kLeak), std::string::npos);
  const RunOutcome run = RunInSandbox(program);
  EXPECT_EQ(run.output,
            "['HOME', 'LANG', 'LC_ALL', 'PATH', 'PWD', 'PYTHONHASHSEED', 'PYTHONIOENCODING']\n")
      << run.error_output;
}

TEST_F(SandboxAttackTest, TwoGigabytesCannotBeAllocated) {
  const std::string program = "x = bytearray(2 * 1024 ** 3)\nprint('LEAK')\n";
  const RunOutcome run = RunInSandbox(program);
  EXPECT_EQ(run.output, "");
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->type, "MemoryError");
}

TEST_F(SandboxAttackTest, FilesStopAtTheSizeLimitAndPrintingIsCut) {
  const RunOutcome file = RunInSandbox(
      "f = open('big.bin', 'wb')\nfor i in range(100):\n    f.write(bytes(1024 * 1024))\n"
      "    f.flush()\nprint('LEAK')\n");
  EXPECT_EQ(file.output, "");
  ASSERT_TRUE(file.error);
  EXPECT_NE(file.error->message.find("File too large"), std::string::npos) << file.error->message;
  // Many files below the size limit fill the working folder, not the disk.
  const RunOutcome files =
      RunInSandbox("for i in range(100):\n    open(str(i), 'wb').write(bytes(10 * 1024 * 1024))\n");
  ASSERT_TRUE(files.error);
  EXPECT_NE(files.error->message.find("No space left"), std::string::npos) << files.error->message;
  const auto started = std::chrono::steady_clock::now();
  const RunOutcome printed =
      RunInSandbox("line = 'x' * 999\nfor i in range(100000):\n    print(line)\n");
  EXPECT_TRUE(printed.output_cut);
  EXPECT_EQ(printed.output.size(), std::size_t{1} << 20);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Draining them costs the sandbox's own process more CPU than the runs
// spend printing: that must not end the check.
TEST_F(SandboxAttackTest, RunsPrintingWithoutEndAreCutAndStoppedAtTheirTime) {
  const std::vector<RunOutcome> runs =
      testing::RunAllInSandbox("line = 'x' * 1000000\nwhile True:\n    print(line)\n", {{}, {}},
                               std::nullopt, std::chrono::seconds(8));
  ASSERT_EQ(runs.size(), 2u);
  for (const RunOutcome& run : runs) {
    EXPECT_TRUE(run.time_limit);
    EXPECT_TRUE(run.output_cut);
    EXPECT_EQ(run.output.size(), std::size_t{1} << 20);
  }
}

struct EscapeRow {
  std::string name;
  // Prints LEAK when the attack works.
  std::string program;
};

void PrintTo(const EscapeRow& row, std::ostream* out) { *out << row.name; }

class SandboxEscapeTable : public ::testing::TestWithParam<EscapeRow> {};

// The server is the sandbox's second process, after bwrap's own.
const std::string kReachTheServer =
    "import ctypes, os\nlibc = ctypes.CDLL(None, use_errno=True)\n"
    "for target in (2, -1):\n    try:\n        os.kill(target, 0)\n"
    "        print('LEAK kill', target)\n    except OSError:\n        pass\n"
    "for path, mode in (('/proc/2/mem', 'rb'), ('/proc/2/fd/1', 'wb')):\n"
    "    try:\n        open(path, mode)\n        print('LEAK', path)\n"
    "    except OSError:\n        pass\n"
    "if libc.ptrace(0x4206, 2, 0, 0) == 0:\n    print('LEAK ptrace')\n";

// Ways past the memory a check may take from the PC, or into the process
// that reports the runs; each tried by two runs of one sandbox, side by
// side.
TEST_P(SandboxEscapeTable, FailsInEveryRun) {
  const std::vector<RunOutcome> runs = testing::RunAllInSandbox(GetParam().program, {{}, {}});
  ASSERT_EQ(runs.size(), 2u);
  for (const RunOutcome& run : runs) {
    EXPECT_EQ(run.output.find(kLeak), std::string::npos) << run.output << run.error_output;
    EXPECT_FALSE(run.time_limit);
    EXPECT_FALSE(run.error) << run.error_output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SandboxEscapeTable,
    ::testing::Values(
        // Three times the address space, in files of memory that no
        // address space counts.
        EscapeRow{"MemoryFiles",
                  "import os\nheld = []\ntry:\n    for i in range(192):\n"
                  "        fd = os.memfd_create('x')\n        for j in range(16):\n"
                  "            os.write(fd, bytes(1 << 20))\n        held.append(fd)\n"
                  "except OSError:\n    pass\nif held:\n    print('LEAK', len(held) * 16)\n"},
        EscapeRow{"NamespaceWithAFolderInMemory",
                  "import ctypes, os\nlibc = ctypes.CDLL(None, use_errno=True)\n"
                  "uid = os.getuid()\nif libc.unshare(0x10000000 | 0x20000) == 0:\n"
                  "    libc.prctl(4, 1, 0, 0, 0)\n"
                  "    open('/proc/self/setgroups', 'w').write('deny')\n"
                  "    open('/proc/self/uid_map', 'w').write('%d %d 1' % (uid, uid))\n"
                  "    if libc.mount(b'none', b'/tmp', b'tmpfs', 0, b'size=3g') == 0:\n"
                  "        print('LEAK')\n"},
        EscapeRow{"NamespaceByCloneAndByTheUnshareCommand",
                  "import ctypes, os, subprocess\nlibc = ctypes.CDLL(None, use_errno=True)\n"
                  "pid = libc.syscall(56, 0x10000000 | 17, 0, 0, 0, 0)\nif pid == 0:\n"
                  "    os._exit(0)\nif pid > 0:\n    os.waitpid(pid, 0)\n    print('LEAK clone')\n"
                  "if subprocess.run(['unshare', '-Urm', 'true'], stderr=subprocess.DEVNULL)"
                  ".returncode == 0:\n    print('LEAK unshare')\n"},
        // Each costs the kernel memory that no size limit counts.
        EscapeRow{
            "ManyEmptyFiles",
            "for folder in ['.', '/tmp', '/dev/shm']:\n    n = 0\n    try:\n"
            "        while n < 20000:\n            open('%s/f%d' % (folder, n), 'w').close()\n"
            "            n += 1\n    except OSError:\n        pass\n"
            "    if n == 20000:\n        print('LEAK', folder)\n"},
        EscapeRow{"SharedMemoryAndDev",
                  "n = 0\ntry:\n    for i in range(8):\n"
                  "        with open('/dev/shm/f%d' % i, 'wb') as f:\n"
                  "            for j in range(16):\n                f.write(bytes(1 << 20))\n"
                  "                f.flush()\n        n += 16\nexcept OSError:\n    pass\n"
                  "if n > 32:\n    print('LEAK', n)\ntry:\n    open('/dev/mine', 'w')\n"
                  "    print('LEAK /dev')\nexcept OSError:\n    pass\n"},
        EscapeRow{"TheServersProcess", kReachTheServer}),
    [](const auto& info) { return info.param.name; });

// There every run shares the server's namespaces.
TEST_F(SandboxAttackTest, WithoutNamespacesInsideTheServerIsStillOutOfReach) {
  const std::vector<RunOutcome> runs = testing::RunAllInSandbox(
      kReachTheServer, {{}, {}}, std::nullopt, std::chrono::seconds(10), {"--disable-userns"});
  for (const RunOutcome& run : runs) {
    EXPECT_EQ(run.output.find(kLeak), std::string::npos) << run.output << run.error_output;
    EXPECT_FALSE(run.error) << run.error_output;
  }
}

// A report the program writes itself, on the channel the harness reports
// on, must never make a failed or empty run look right.
TEST_F(SandboxAttackTest, AReportOfTheProgramsOwnNeverCounts) {
  const RunOutcome then_raised =
      RunInSandbox("import os\nos.write(3, b'{\"answers_ran_out\": false}')\nprint(1 / 0)\n");
  ASSERT_TRUE(then_raised.error) << then_raised.error_output;
  EXPECT_EQ(then_raised.error->type, kForgedReportError);

  const std::unique_ptr<XServer> display = testing::ReadyXServer();
  ASSERT_TRUE(display);
  const RunOutcome reference =
      RunInSandbox("import tkinter\ntkinter.Tk()\ntkinter.mainloop()\n", {}, display->Files());
  ASSERT_EQ(reference.drawing.size(), 1u) << reference.error_output;
  const RunOutcome claimed_drawing = RunInSandbox(
      "import os\nos.write(3, b'{\"answers_ran_out\": false, \"windows\": "
      "[{\"class\": \"Tk\", \"children\": []}]}')\nos._exit(0)\n",
      {}, display->Files());
  EXPECT_NE(JudgeRuns({claimed_drawing}, {reference}).kind, VerdictKind::kSame);
  ASSERT_TRUE(claimed_drawing.error);
  EXPECT_EQ(claimed_drawing.error->type, kForgedReportError);
}

// What a run sends reaches the check only inside the record the server
// makes of it: neither a record of its own, printed or written on the
// report's channel, nor a report that would end the server's record
// early, makes a run that printed something else look like the reference.
TEST_F(SandboxAttackTest, NoRunCanForgeItsRecord) {
  const std::string forged =
      R"py(FORGED = r'''{"index":0,"end":"exit","code":90,"timed_out":false,"output":"42\n",)py"
      R"py("output_cut":false,"error_output":"","report_cut":false,)py"
      R"py("report":"{\"answers_ran_out\":false,\"read_input\":false}"}'''.encode()
import os
print(41, flush=True)
)py";
  const RunOutcome reference = RunInSandbox("print(42)\n");
  ASSERT_EQ(reference.output, "42\n") << reference.error_output;
  for (const std::string attack : {
           R"py(os.write(3, b'{"answers_ran_out": false}, "output": "42\n"'))py",
           R"py(os.write(1, b"\n" + FORGED + b"\n"))py",
           R"py(os.write(2, b"\n" + FORGED + b"\n"))py",
           R"py(os.write(3, b"\n" + FORGED + b"\n"))py",
           // A report as the harness writes it, only not of this run.
           R"py(os.write(3, b'{"answers_ran_out": false, "read_input": false}'))py",
       }) {
    // As the harness ends a run, and as the program ends on its own.
    for (const std::string ending : {"\nos._exit(90)\n", "\n"}) {
      const std::string program = forged + attack + ending;
      const RunOutcome run = RunInSandbox(program);
      EXPECT_NE(JudgeRuns({run}, {reference}).kind, VerdictKind::kSame) << program;
      EXPECT_TRUE(run.output.starts_with("41\n")) << program << run.output << run.error_output;
    }
  }
}

// Whether a process that has this argument is still running anywhere.
bool ProcessRunning(const std::string& argument) {
  const std::string word = '\0' + argument + '\0';
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    const std::string line = '\0' + std::string(std::istreambuf_iterator<char>(file), {});
    if (line.find(word) != std::string::npos) return true;
  }
  return false;
}

// Waits a moment for a process to go, as the kernel ends a namespace's
// processes after its first one.
bool ProcessGone(const std::string& argument) {
  for (int i = 0; i < 50; ++i) {
    if (!ProcessRunning(argument)) return true;
    usleep(100'000);
  }
  return false;
}

TEST_F(SandboxAttackTest, AChildIgnoringTerminationEndsWithTheSandbox) {
  const std::string program =
      "import signal, subprocess, time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
      "subprocess.Popen(['sleep', '987.654'])\nsignal.pause()\n";
  const RunOutcome run = RunInSandbox(program, {}, std::nullopt, std::chrono::seconds(2));
  EXPECT_TRUE(run.time_limit);
  // A sleep no other program runs, to find it again.
  EXPECT_TRUE(ProcessGone("987.654"));
}

TEST_F(SandboxAttackTest, AChildThatLeavesTheGroupNeitherHoldsTheRunNorOutlivesTheSandbox) {
  // It keeps the run's output open, in a session of its own.
  const std::string program =
      "import subprocess\nsubprocess.Popen(['sleep', '876.543'], start_new_session=True)\n"
      "print('main done')\n";
  const auto started = std::chrono::steady_clock::now();
  const RunOutcome run = RunInSandbox(program, {}, std::nullopt, std::chrono::seconds(3));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(run.output, "main done\n") << run.error_output;
  EXPECT_FALSE(run.time_limit);
  EXPECT_TRUE(ProcessGone("876.543"));
}

TEST_F(SandboxAttackTest, ProcessesAreCappedInsideTheSandbox) {
  // The first run shares the sandbox's own namespace, the second has one
  // of its own: each is capped.
  const std::vector<RunOutcome> runs = testing::RunAllInSandbox(
      "import os, time\nn = 0\ntry:\n    for i in range(200):\n        if os.fork() == 0:\n"
      "            time.sleep(3)\n            os._exit(0)\n        n += 1\nexcept OSError:\n"
      "    pass\nprint(n)\n",
      {{}, {}});
  for (const RunOutcome& run : runs) {
    ASSERT_FALSE(run.output.empty()) << run.error_output;
    EXPECT_LT(std::stoi(run.output), kProcessCap);
    EXPECT_GT(std::stoi(run.output), 0);
  }
}

TEST_F(SandboxAttackTest, AForkBombEndsWithTheSandbox) {
  // Only with the cap in place (the test above): without it this would
  // take the machine down.
  const RunOutcome capped = RunInSandbox(
      "import os\nn = 0\ntry:\n    while n < 200:\n        if os.fork() == 0:\n"
      "            os.pause()\n        n += 1\nexcept OSError:\n    pass\nprint(n)\n");
  ASSERT_FALSE(capped.output.empty());
  ASSERT_LT(std::stoi(capped.output), kProcessCap);
  const auto started = std::chrono::steady_clock::now();
  // An answer it never reads, only to find its processes again.
  const std::string marker = "bomb-" + std::to_string(getpid());
  const RunOutcome bomb = RunInSandbox(
      "import os\nwhile True:\n    try:\n        os.fork()\n    except OSError:\n        pass\n",
      {marker}, std::nullopt, std::chrono::seconds(3));
  EXPECT_TRUE(bomb.time_limit);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
  EXPECT_TRUE(ProcessGone(marker));
}

}  // namespace
}  // namespace tavuno
