#include "ai/fetch_response.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "ai/chat_response.h"
#include "ai/process_response.h"
#include "ai/request_script.h"
#include "base/errors.h"
#include "base/line_breaks.h"
#include "tests/ai/fake_chat_service.h"
#include "tests/ai/tiny_json.h"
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

// The teacher's prompt is plain text: quotes, shell words, line breaks and
// control bytes all reach the service as a system message of its own, ahead
// of the request, through the real bash and curl.
TEST_F(FetchResponseTest, SystemPromptReachesTheServiceBeforeTheRequest) {
  FakeChatService service(ChatServiceMode::kAnswer, "```python\nprint(1)\n```\n");
  const std::string prompt =
      "你是小学老师。It's \"short\"\n只用 turtle\\n $(touch pwned) `id`\t\x01\x1b 'end'";
  FetchOptions options;
  const FetchOutcome outcome =
      FetchResponse("猜数字", {service.endpoint_url(), kKey, kDefaultAiModel, prompt}, options);
  ASSERT_TRUE(outcome.succeeded);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));

  const std::string request = service.last_request();
  const std::size_t body_start = request.find("\r\n\r\n");
  ASSERT_NE(body_start, std::string::npos) << request;
  const std::optional<testing::JsonValue> body =
      testing::TinyJsonParser::Parse(std::string_view(request).substr(body_start + 4));
  ASSERT_TRUE(body.has_value()) << request;
  const testing::JsonValue* messages = body->Member("messages");
  ASSERT_NE(messages, nullptr);
  ASSERT_NE(messages->Element(1), nullptr) << request;
  EXPECT_EQ(messages->Element(2), nullptr) << request;
  EXPECT_EQ(std::get<std::string>(messages->Element(0)->Member("role")->value), "system");
  EXPECT_EQ(std::get<std::string>(messages->Element(0)->Member("content")->value), prompt);
  EXPECT_EQ(std::get<std::string>(messages->Element(1)->Member("role")->value), "user");
  EXPECT_EQ(std::get<std::string>(messages->Element(1)->Member("content")->value),
            "Python编程实现 猜数字");
}

TEST_F(FetchResponseTest, CutStreamGivesWhatArrived) {
  FakeChatService service(ChatServiceMode::kCut, "```python\nprint(1)\nprint(2)\n```\n");
  FetchOutcome outcome = Fetch("t", service.endpoint_url());
  ASSERT_TRUE(outcome.succeeded);
  EXPECT_EQ(ProcessResponse(outcome.response_lines).program_lines,
            (Lines{"'''", "'''", "print(1)"}));
}

// Every format, through the real bash and curl and the local service, read
// back from the response file as the window reads it.
TEST_F(FetchResponseTest, EachFormatThroughCurl) {
  const std::string answer = "程序：\n```python\nprint(\"<你好>\", 'a\\n')\n```\n";
  const Lines program = {"'''", "程序：", "'''", "print(\"<你好>\", 'a\\n')", "'''", "'''"};
  const std::string echoed = "bad key " + std::string(kKey);
  struct Row {
    ChatServiceMode mode;
    std::string answer;
    ChatResponse::Kind kind;
    // The program, or else a piece of the message.
    Lines program;
    std::string message_holds;
  };
  const std::vector<Row> rows = {
      {ChatServiceMode::kOpenAi, answer, ChatResponse::Kind::kProgram, program, {}},
      {ChatServiceMode::kEvents, answer, ChatResponse::Kind::kProgram, program, {}},
      {ChatServiceMode::kSlow, answer, ChatResponse::Kind::kProgram, program, {}},
      {ChatServiceMode::kJson, answer, ChatResponse::Kind::kProgram, program, {}},
      {ChatServiceMode::kError, echoed, ChatResponse::Kind::kServiceError, {}, "“bad key ****”"},
      {ChatServiceMode::kErrorMidStream,
       echoed,
       ChatResponse::Kind::kServiceError,
       {},
       "“bad key ****”"},
      {ChatServiceMode::kCodeError,
       echoed,
       ChatResponse::Kind::kServiceError,
       {},
       "“bad key ****”"},
      {ChatServiceMode::kHtml, {}, ChatResponse::Kind::kServiceError, {}, "“502 Bad Gateway”"},
      {ChatServiceMode::kPlain,
       "no upstream",
       ChatResponse::Kind::kServiceError,
       {},
       "“no upstream”"},
      {ChatServiceMode::kEmptyStream, {}, ChatResponse::Kind::kServiceError, {}, "没有任何内容"},
  };
  for (const Row& row : rows) {
    FakeChatService service(row.mode, row.answer);
    SCOPED_TRACE(service.mode_name());
    const FetchOutcome outcome = Fetch("t", service.endpoint_url());
    ASSERT_TRUE(outcome.succeeded);
    const ChatResponse response = InterpretResponse(outcome.body, kKey);
    EXPECT_EQ(response.kind, row.kind) << response.error_message;
    EXPECT_EQ(response.program_lines, row.program);
    EXPECT_NE(response.error_message.find(row.message_holds), std::string::npos)
        << response.error_message;
    EXPECT_EQ(response.error_message.find(kKey), std::string::npos);
  }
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

// What the fetch probe printed before its peak memory, that peak and how
// long the probe took.
struct ProbeRun {
  std::string output;
  long peak_kib = -1;
  std::chrono::steady_clock::duration took{};
};

ProbeRun RunFetchProbe(const std::string& url) {
  const auto start = std::chrono::steady_clock::now();
  const CommandResult result = RunProgram({TAVUNO_AI_FETCH_PROBE, url});
  ProbeRun run;
  run.took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(result.success);
  const std::size_t peak = result.output.rfind("peak ");
  if (peak == std::string::npos) return run;
  run.output = result.output.substr(0, peak);
  run.peak_kib = std::atol(result.output.c_str() + peak + 5);
  return run;
}

// However much the service sends, and whether or not it says how much in
// advance, one request ends soon and takes little memory; an answer within
// the limit still arrives whole.
TEST_F(FetchResponseTest, AnswerOfAnySizeTakesBoundedMemoryAndTime) {
  const std::string twenty_megabytes = "x = '" + std::string(20 << 20, 'a') + "'";
  const std::string within_limit = "x = '" + std::string(kResponseSizeLimit - 4096, 'a') + "'";
  // The rows refer to the answers, which must outlive them.
  const std::string no_answer;
  struct Row {
    ChatServiceMode mode;
    const std::string& answer;
    std::string printed;
  };
  const std::vector<Row> rows = {
      {ChatServiceMode::kEndless, no_answer, "too-long\n"},
      {ChatServiceMode::kLongLine, twenty_megabytes, "too-long\n"},
      {ChatServiceMode::kLongLineStream, twenty_megabytes, "too-long\n"},
      {ChatServiceMode::kLongLine, within_limit, "program 1\n"},
      {ChatServiceMode::kLongLineStream, within_limit, "program 1\n"},
  };
  for (const Row& row : rows) {
    FakeChatService service(row.mode, row.answer);
    SCOPED_TRACE(service.mode_name() + " of " + std::to_string(row.answer.size()) + " bytes");
    const ProbeRun run = RunFetchProbe(service.endpoint_url());
    EXPECT_EQ(run.output, row.printed);
    EXPECT_LT(run.took, std::chrono::seconds(10));
    EXPECT_GT(run.peak_kib, 0);
    EXPECT_LT(run.peak_kib, 48 << 10);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "a.sh"));
    // The stream was stopped soon after it passed the limit, not left to
    // fill the disk.
    if (std::filesystem::exists(dir_ / "ruvo.xls")) {
      EXPECT_LT(std::filesystem::file_size(dir_ / "ruvo.xls"), 64u << 20);
    }
  }
}

// A response file that passes the limit is never read, whatever wrote it;
// one of exactly the limit is an answer. The file appears whole when curl
// ends, so that only the reading can notice its size.
TEST_F(FetchResponseTest, ResponseFileOverTheLimitIsNotRead) {
  testing::TempDir tools;
  testing::ScopedEnv path("PATH", tools.path().string() + ":" + std::getenv("PATH"));
  for (const long long size : {kResponseSizeLimit, kResponseSizeLimit + 1}) {
    SCOPED_TRACE(size);
    testing::WriteExecutable(tools / "curl", "#!/bin/bash\nhead -c " + std::to_string(size) +
                                                 " /dev/zero | tr '\\0' x > whole\n"
                                                 "mv whole ruvo.xls\n");
    FetchOutcome outcome = Fetch("t", "http://127.0.0.1:1/");
    const bool fits = size <= kResponseSizeLimit;
    EXPECT_EQ(outcome.too_long, !fits);
    EXPECT_EQ(outcome.succeeded, fits);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.body.size(), fits ? static_cast<std::size_t>(size) : 0u);
  }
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

// The arguments of a process as `ps` shows them, NULs as spaces.
std::string CommandLine(const std::string& pid) {
  std::string words = testing::ReadFile("/proc/" + pid + "/cmdline");
  for (char& c : words) c = c == '\0' ? ' ' : c;
  return words;
}

// The processes of group `group`, by /proc/<pid>/stat (pgrp is its fifth field).
std::vector<std::string> ProcessesOfGroup(pid_t group) {
  std::vector<std::string> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = testing::ReadFile("/proc/" + pid + "/stat");
    const std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) continue;
    int parent = 0, process_group = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + after_name + 1, " %c %d %d", &state, &parent, &process_group) ==
            3 &&
        process_group == group) {
      pids.push_back(pid);
    }
  }
  return pids;
}

// While the real curl waits on a silent service, every account could read
// its arguments; the key must not be among them, yet the service got it.
TEST_F(FetchResponseTest, KeyReachesTheServiceButNeverAProcessList) {
  FakeChatService service(ChatServiceMode::kSilent);
  WriteRequestScript(BuildRequestScript("t", AiSettings{service.endpoint_url(), kKey, "m-7"}));
  std::vector<std::string> args = {"bash", "a.sh"};
  std::vector<char*> argv = {args[0].data(), args[1].data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t quiet;  // no progress meter in the test's output
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t bash = -1;
  ASSERT_EQ(::posix_spawnp(&bash, "bash", &quiet, &attributes, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  posix_spawnattr_destroy(&attributes);

  std::vector<std::string> seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool curl_waits = false;
  while (!curl_waits && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (service.last_request().empty()) continue;
    for (const std::string& pid : ProcessesOfGroup(bash)) {
      seen.push_back(CommandLine(pid));
      curl_waits = curl_waits || seen.back().starts_with("curl ");
    }
  }
  ::kill(-bash, SIGKILL);
  ::waitpid(bash, nullptr, 0);

  EXPECT_TRUE(curl_waits) << ::testing::PrintToString(seen);
  for (const std::string& command_line : seen) {
    EXPECT_EQ(command_line.find(kKey), std::string::npos) << command_line;
    EXPECT_EQ(command_line.find("Bearer"), std::string::npos) << command_line;
  }
  const std::string request = service.last_request();
  EXPECT_NE(request.find("\r\nAuthorization: Bearer " + std::string(kKey) + "\r\n"),
            std::string::npos)
      << request;
  EXPECT_NE(request.find("\"model\":\"m-7\""), std::string::npos) << request;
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
