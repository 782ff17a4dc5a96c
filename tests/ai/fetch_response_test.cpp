#include "ai/fetch_response.h"

#include <arpa/inet.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <thread>

#include "ai/process_response.h"
#include "app/errors.h"
#include "app/line_breaks.h"
#include "tests/ai/fake_chat_service.h"
#include "tests/support/temp_dir.h"

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;
using testing::ChatServiceMode;
using testing::FakeChatService;

constexpr char kKey[] = "abcdefghijABCDEFGHIJ:klmnopqrstKLMNOPQRST";

class FetchResponseTest : public ::testing::Test {
 protected:
  FetchOutcome Fetch(const std::string& title, const std::string& url,
                     std::chrono::milliseconds time_limit = kRequestTimeLimit) {
    FetchOptions options;
    options.time_limit = time_limit;
    return FetchResponse(title, {url, kKey}, options);
  }

  testing::TempDir dir_;
  testing::ScopedCurrentDir cwd_{dir_.path()};
  // The request must reach the local service directly.
  testing::ScopedEnv no_proxy_{"no_proxy", "*"};
  testing::ScopedEnv no_proxy_upper_{"NO_PROXY", "*"};
};

TEST_F(FetchResponseTest, AnswerBecomesTheProgram) {
  FakeChatService service(ChatServiceMode::kAnswer,
                          "下面是程序：\n```python\nfor i in range(3):\n    if i < 2:\n"
                          "        print(\"你好\", i)\n```\n");
  FetchOutcome outcome = Fetch("猜数字", service.endpoint_url());
  ASSERT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.response_lines, SplitFileText(outcome.body));
  EXPECT_EQ(ProcessResponse(outcome.response_lines).program_lines,
            (Lines{"'''", "下面是程序：", "'''", "for i in range(3):", "    if i < 2:",
                   "        print(\"你好\", i)", "'''", "'''"}));

  const std::string request = service.last_request();
  EXPECT_TRUE(request.starts_with("POST /v1/chat/completions HTTP/1.1\r\n"));
  EXPECT_NE(request.find("Authorization: Bearer " + std::string(kKey) + "\r\n"), std::string::npos);
  EXPECT_NE(request.find("\"content\": \"Python编程实现 猜数字\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.sh"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ruvo.xls"));
}

TEST_F(FetchResponseTest, CutStreamGivesWhatArrived) {
  FakeChatService service(ChatServiceMode::kCut, "```python\nprint(1)\nprint(2)\n```\n");
  FetchOutcome outcome = Fetch("t", service.endpoint_url());
  ASSERT_TRUE(outcome.succeeded);
  EXPECT_EQ(ProcessResponse(outcome.response_lines).program_lines,
            (Lines{"'''", "'''", "print(1)"}));
}

TEST_F(FetchResponseTest, ErrorTextPassesIntoTheProgram) {
  FakeChatService service(ChatServiceMode::kError);
  FetchOutcome outcome = Fetch("t", service.endpoint_url());
  ASSERT_TRUE(outcome.succeeded);
  EXPECT_EQ(
      ProcessResponse(outcome.response_lines).program_lines,
      (Lines{"'''",
             "{\"error\":{\"message\":\"invalid api key\",\"type\":\"authentication_error\"}}"}));
}

TEST_F(FetchResponseTest, SilentServiceIsCutOffByTheTimeLimit) {
  FakeChatService service(ChatServiceMode::kSilent);
  const auto start = std::chrono::steady_clock::now();
  FetchOutcome outcome = Fetch("t", service.endpoint_url(), std::chrono::milliseconds(1500));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.sh"));
}

// Nothing listens on port 1, so curl writes no file; an old response must
// not stand in for the answer, and once curl has ended there is nothing to
// wait for.
TEST_F(FetchResponseTest, NoServiceFailsAtOnce) {
  testing::WriteFile(dir_ / "ruvo.xls", "data: {\"content\":\"old\"},\"index\":0}]}\n");
  const auto start = std::chrono::steady_clock::now();
  FetchOutcome outcome = Fetch("t", "http://127.0.0.1:1/v1/chat/completions");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_TRUE(outcome.body.empty());
  EXPECT_TRUE(outcome.response_lines.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.sh"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ruvo.xls"));
  EXPECT_STREQ(kNetworkFailureMessage, "网络不通，请检查网络后重试！");
}

// A curl that writes an empty response file: nothing came, as when nothing
// was written at all.
TEST_F(FetchResponseTest, EmptyResponseFails) {
  testing::TempDir tools;
  testing::WriteExecutable(tools / "curl", "#!/bin/bash\n: > ruvo.xls\n");
  testing::ScopedEnv path("PATH", tools.path().string() + ":" + std::getenv("PATH"));
  FetchOutcome outcome = Fetch("t", "http://127.0.0.1:1/");
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "ruvo.xls"));
}

// Cancelling from the main loop ends curl's whole process group and removes
// the script with the key before the call returns.
TEST_F(FetchResponseTest, CancelEndsCurlAndRemovesTheScript) {
  FakeChatService service(ChatServiceMode::kSilent);
  WaitControl control;
  struct Probe {
    WaitControl* control;
    std::string url;
    bool script_existed = false;
    std::string curl_pids;
  } probe{&control, service.endpoint_url(), false, {}};
  g_timeout_add(
      1000,
      [](gpointer data) -> gboolean {
        auto* probe = static_cast<Probe*>(data);
        probe->script_existed = std::filesystem::exists("a.sh");
        probe->curl_pids = RunProgram({"pgrep", "-f", probe->url}).output;
        probe->control->Cancel();
        return FALSE;
      },
      &probe);
  FetchOptions options;
  options.control = &control;
  const auto start = std::chrono::steady_clock::now();
  FetchOutcome outcome = FetchResponse("t", {service.endpoint_url(), kKey}, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_TRUE(probe.script_existed);
  ASSERT_FALSE(probe.curl_pids.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.sh"));
  for (const std::string& pid : SplitFileText(probe.curl_pids)) {
    EXPECT_FALSE(testing::ProcessRuns(std::stoi(pid))) << "curl " << pid << " still runs";
  }
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// A test that dies without its destructor must not leave the service behind.
TEST(FakeChatServiceTest, EndsByItselfAfterItsLifetime) {
  FakeChatService service(ChatServiceMode::kSilent, "", std::chrono::seconds(1));
  EXPECT_TRUE(Accepts(service.port()));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_FALSE(Accepts(service.port()));
}

class RequestScriptFileTest : public FetchResponseTest {
 protected:
  // A curl that notes the mode of the script that runs it.
  RequestScriptFileTest() {
    testing::WriteExecutable(tools_ / "curl", "#!/bin/bash\nstat -c %a a.sh > \"$MODE_FILE\"\n");
  }
  testing::TempDir tools_;
  testing::ScopedEnv path_{"PATH", tools_.path().string() + ":" + std::getenv("PATH")};
  testing::ScopedEnv mode_file_{"MODE_FILE", tools_ / "mode"};
};

TEST_F(RequestScriptFileTest, ScriptIsPrivateReplacesALinkAndIsRemoved) {
  testing::WriteFile(tools_ / "victim", "keep me\n");
  std::filesystem::create_symlink(tools_ / "victim", dir_ / "a.sh");
  // Even with nothing masked, only the owner may read the key.
  const mode_t previous_mask = ::umask(0);
  FetchOutcome outcome = Fetch("t", "http://127.0.0.1:1/");
  ::umask(previous_mask);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(testing::ReadFile(tools_ / "mode"), "600\n");
  EXPECT_EQ(testing::ReadFile(tools_ / "victim"), "keep me\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir_ / "a.sh")));
}

TEST_F(RequestScriptFileTest, UnwritableScriptThrowsTheCreateErrorAndRunsNothing) {
  std::filesystem::create_directories(dir_ / "a.sh/inside");
  try {
    Fetch("t", "http://127.0.0.1:1/");
    FAIL() << "no error";
  } catch (const AppError& error) {
    EXPECT_STREQ(error.what(), "Unable to create file \"a.sh\"");
  }
  EXPECT_FALSE(std::filesystem::exists(tools_ / "mode"));
}

}  // namespace
}  // namespace tavuno
