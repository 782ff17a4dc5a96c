// The real program, ended while an AI request runs: by a signal, or by its
// display going away as at a logout. However it ends, curl must not go on
// and the script with the key must not stay behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/line_breaks.h"
#include "process/run_command.h"
#include "tests/ai/fake_chat_service.h"
#include "tests/support/program_windows.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using testing::WaitFor;

using namespace std::chrono_literals;
using testing::TempDir;

// Each case starts the built program in a child process, on a private X server and against a chat
// service in silent mode, clicks until a request is under way, ends the program in one way and
// looks at what is left. The evidence is the exit status, the file a.sh in the working directory
// and the processes whose command line holds the service's URL. The script and curl must both be
// seen before the ending, or their absence afterwards would prove nothing.
constexpr char kKey[] = "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST";

// An X server of this test's own, so that the test can take it away.
class OwnXvfb {
 public:
  // With -displayfd the server picks a free display number itself and writes it, ended by a
  // newline, to the pipe once it accepts connections. So the constructor returns only when a
  // client can connect, and no fixed number can clash with another server.
  OwnXvfb() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
               "1600x1000x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    // The parent's write end is closed by now, so a server that fails to start gives end of file
    // here instead of a read that blocks, and the display stays a bare ":".
    std::string number;
    char byte = 0;
    while (::read(ready[0], &byte, 1) == 1 && byte != '\n') number += byte;
    ::close(ready[0]);
    display_ = ":" + number;
  }
  ~OwnXvfb() { Kill(); }
  OwnXvfb(const OwnXvfb&) = delete;
  OwnXvfb& operator=(const OwnXvfb&) = delete;

  const std::string& display() const { return display_; }
  // Reaps the server and forgets its pid, so that the destructor after an explicit Kill does
  // nothing instead of signalling a number the system may have given to another process.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Each pid that pgrep lists is asked about again, because a process can end between the listing
// and the check.
bool AnyProcessWith(const std::string& text) {
  for (const std::string& pid : SplitFileText(RunProgram({"pgrep", "-f", text}).output)) {
    if (testing::ProcessRuns(std::stoi(pid))) return true;
  }
  return false;
}

enum class Ending { kSigterm, kSighup, kSigint, kDisplayGone };

class RequestExitTest : public ::testing::TestWithParam<Ending> {};

TEST_P(RequestExitTest, CurlEndsAndTheScriptGoes) {
  OwnXvfb xvfb;
  ASSERT_NE(xvfb.display(), ":");
  testing::FakeChatService service(testing::ChatServiceMode::kSilent);
  TempDir work;
  TempDir config;
  std::filesystem::create_directory(work.path() / "ruvocode");

  const pid_t program = ::fork();
  if (program == 0) {
    ::chdir(work.path().c_str());
    ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("no_proxy", "*", 1);
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ::setenv("TAVUNO_AI_ENDPOINT_URL", service.endpoint_url().c_str(), 1);
    ::setenv("TAVUNO_AI_API_KEY", kKey, 1);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::execl(TAVUNO_PROGRAM, TAVUNO_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The AI button, pressed with the real pointer once the window shows.
  const std::string xdotool = "DISPLAY=" + xvfb.display() + " xdotool ";
  ASSERT_TRUE(WaitFor(
      [&] {
        return std::system((xdotool + "search --name '^Tavuno$' >/dev/null 2>&1").c_str()) == 0;
      },
      15s))
      << "no window";
  // A click that comes before the window takes input is lost: click again.
  const std::string script = work / "a.sh";
  const std::string click = xdotool +
                            "search --onlyvisible --name '^Tavuno$' "
                            "mousemove --window %1 385 37 click 1 >/dev/null 2>&1";
  bool requested = false;
  // Each attempt pauses 300 ms, clicks and gives the script up to 4 s to appear, so five lost
  // clicks take about 21.5 s before the test gives up.
  for (int attempt = 0; attempt < 5 && !requested; ++attempt) {
    std::this_thread::sleep_for(300ms);
    std::system(click.c_str());
    requested = WaitFor([&] { return std::filesystem::exists(script); }, 4s);
  }
  ASSERT_TRUE(requested) << "no request started";
  ASSERT_TRUE(WaitFor([&] { return AnyProcessWith(service.endpoint_url()); }, 10s))
      << "curl did not start";

  // This stands for the lost display, whose case leaves it unchanged. A signal is expected to give
  // 128 plus its number, as shells report it: 128 + 15 = 143 for SIGTERM.
  int expected_status = 1;
  switch (GetParam()) {
    case Ending::kSigterm:
      ::kill(program, SIGTERM);
      expected_status = 128 + SIGTERM;
      break;
    case Ending::kSighup:
      ::kill(program, SIGHUP);
      expected_status = 128 + SIGHUP;
      break;
    case Ending::kSigint:
      ::kill(program, SIGINT);
      expected_status = 128 + SIGINT;
      break;
    case Ending::kDisplayGone:
      xvfb.Kill();
      break;
  }
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the program runs and its pid on the poll that reaps it,
  // which is also when status is filled in.
  ASSERT_TRUE(WaitFor([&] { return ::waitpid(program, &status, WNOHANG) == program; }, 10s))
      << "the program did not end";
  // The program must turn the signal into an ordinary exit; dying of the signal's default action
  // fails here.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), expected_status);
  EXPECT_FALSE(std::filesystem::exists(script));
  EXPECT_FALSE(AnyProcessWith(service.endpoint_url()));
}

// The names are picked by the enumerator's value, so their order must stay that of Ending.
std::string EndingName(const ::testing::TestParamInfo<Ending>& info) {
  static const char* const kNames[] = {"Sigterm", "Sighup", "Sigint", "DisplayGone"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Endings, RequestExitTest,
                         ::testing::Values(Ending::kSigterm, Ending::kSighup, Ending::kSigint,
                                           Ending::kDisplayGone),
                         EndingName);

}  // namespace
}  // namespace tavuno
