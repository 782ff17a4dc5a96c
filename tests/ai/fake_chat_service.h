#pragma once

// Starts the test stand-in for the chat-completion service (the program
// fake_chat_service) on 127.0.0.1 and ends it again. A test target that uses
// it links tavuno_fake_chat_service, which names the program and builds it.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

extern char** environ;

namespace tavuno::testing {

// The formats of fake_chat_service.cpp, built from the answer text.
enum class ChatServiceMode {
  // The design's stream: one fragment per line of `answer`, "data: [DONE]".
  kAnswer,
  // Answers 401 with an error object (`answer` as its message when given).
  kError,
  // Streams the first half of the fragments and closes the connection early.
  kCut,
  // An OpenAI-compatible stream in pieces of 1 to 5 characters.
  kOpenAi,
  // The same with a comment line, event: lines and CR LF.
  kEvents,
  // The same, each chunk after a pause.
  kSlow,
  // A non-streamed answer over several lines.
  kJson,
  // Some chunks, then an error object as a data line.
  kErrorMidStream,
  // {"code":10013,"message":...}.
  kCodeError,
  // A proxy's 502 page.
  kHtml,
  // A 503 with `answer` as plain text.
  kPlain,
  // A stream without any content.
  kEmptyStream,
  // Takes the request and never answers.
  kSilent,
  // An OpenAI-compatible stream that never ends, of unannounced length.
  kEndless,
  // A non-streamed answer with `answer` as its content, length announced.
  kLongLine,
  // `answer` as one chunk of an OpenAI-compatible stream of unannounced
  // length.
  kLongLineStream,
};

class FakeChatService {
 public:
  explicit FakeChatService(ChatServiceMode mode, const std::string& answer = {},
                           std::chrono::seconds lifetime = std::chrono::seconds(60))
      : mode_name_(ModeName(mode)) {
    WriteFile(dir_ / "answer.txt", answer);
    std::vector<std::string> args = {TAVUNO_FAKE_CHAT_SERVICE,
                                     "--mode",
                                     ModeName(mode),
                                     "--answer",
                                     dir_ / "answer.txt",
                                     "--record",
                                     dir_ / "request.txt",
                                     "--lifetime",
                                     std::to_string(lifetime.count())};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("fake_chat_service: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    int failed = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (failed != 0) {
      ::close(out[0]);
      throw std::runtime_error("fake_chat_service could not be started");
    }
    port_ = ReadPort(out[0]);
    ::close(out[0]);
    if (port_ <= 0) {
      Stop();
      throw std::runtime_error("fake_chat_service did not report its port");
    }
  }
  ~FakeChatService() { Stop(); }
  FakeChatService(const FakeChatService&) = delete;
  FakeChatService& operator=(const FakeChatService&) = delete;

  int port() const { return port_; }
  std::string endpoint_url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1/chat/completions";
  }
  const std::string& mode_name() const { return mode_name_; }
  // The raw bytes (request line, headers, body) of the last request taken.
  std::string last_request() const { return ReadFile(dir_ / "request.txt"); }

 private:
  static std::string ModeName(ChatServiceMode mode) {
    switch (mode) {
      case ChatServiceMode::kAnswer:
        return "answer";
      case ChatServiceMode::kError:
        return "error";
      case ChatServiceMode::kCut:
        return "cut";
      case ChatServiceMode::kOpenAi:
        return "openai";
      case ChatServiceMode::kEvents:
        return "events";
      case ChatServiceMode::kSlow:
        return "slow";
      case ChatServiceMode::kJson:
        return "json";
      case ChatServiceMode::kErrorMidStream:
        return "error-stream";
      case ChatServiceMode::kCodeError:
        return "code-error";
      case ChatServiceMode::kHtml:
        return "html";
      case ChatServiceMode::kPlain:
        return "plain";
      case ChatServiceMode::kEmptyStream:
        return "empty-stream";
      case ChatServiceMode::kSilent:
        return "silent";
      case ChatServiceMode::kEndless:
        return "endless";
      case ChatServiceMode::kLongLine:
        return "long-line";
      case ChatServiceMode::kLongLineStream:
        return "long-line-stream";
    }
    return "answer";
  }

  static int ReadPort(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char chunk[64];
      ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got <= 0) break;
      line.append(chunk, static_cast<std::size_t>(got));
    }
    return line.find('\n') == std::string::npos ? 0 : std::atoi(line.c_str());
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  TempDir dir_;
  std::string mode_name_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace tavuno::testing
