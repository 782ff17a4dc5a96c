// A stand-in for the chat-completion service, for tests only. It listens on
// 127.0.0.1 on a port the system picks, prints that port on a line of its
// own, and answers POST /v1/chat/completions in one of the formats that
// services use (tests/ai/chat_bodies.h), built from the text of --answer.
//
//   fake_chat_service --mode MODE [--answer FILE] [--record FILE]
//                     [--lifetime SECONDS]
//
// answer:       the design's stream, every line of FILE one fragment.
// cut:          the first half of those fragments, then the connection is
//               closed although the announced length is longer.
// openai:       an OpenAI-compatible stream of pieces of 1 to 5 characters,
//               with reasoning_content chunks and a usage chunk.
// events:       the same with a comment line, event: lines and CR LF.
// slow:         the openai stream, each chunk sent after a pause.
// json:         a non-streamed answer over several lines.
// error:        a 401 with the error object (FILE's text as its message).
// error-stream: some chunks, then the error object as a data line.
// code-error:   a code-and-message object with FILE's text as the message.
// html:         a 502 page of a proxy.
// plain:        a 503 with FILE's text as plain text.
// empty-stream: a stream without any content.
// silent:       takes the request and never answers.
// endless:      an openai stream of code that never ends, without an
//               announced length.
// long-line:    a non-streamed answer whose content is FILE's text (the
//               tests give one long line), with its length announced.
// long-line-stream: FILE's text as one chunk of an openai stream, without
//               an announced length.
// The raw bytes of the last request go to the --record file. The program
// ends by itself after --lifetime seconds (60 by default).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/ai/chat_bodies.h"

namespace {

using namespace tavuno::testing;

struct Options {
  std::string mode = "answer";
  std::string answer_file;
  std::string record_file;
  unsigned lifetime_seconds = 60;
};

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::size_t ContentLength(std::string_view headers) {
  for (std::string_view name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
    std::size_t at = headers.find(name);
    if (at != std::string_view::npos) {
      return std::strtoul(std::string(headers.substr(at + name.size(), 20)).c_str(), nullptr, 10);
    }
  }
  return 0;
}

// Reads headers and body; false when the client went away first.
bool ReadRequest(int fd, std::string& request) {
  char chunk[4096];
  std::size_t header_end = std::string::npos;
  bool continued = false;
  for (;;) {
    if (header_end == std::string::npos) {
      header_end = request.find("\r\n\r\n");
      if (header_end != std::string::npos) header_end += 4;
    }
    if (header_end != std::string::npos) {
      std::string_view headers(request.data(), header_end);
      if (!continued && (headers.find("Expect: 100-continue") != std::string_view::npos ||
                         headers.find("expect: 100-continue") != std::string_view::npos)) {
        SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        continued = true;
      }
      if (request.size() >= header_end + ContentLength(headers)) return true;
    }
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    request.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string Head(std::string_view status, std::string_view type, std::size_t length) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

std::string Whole(std::string_view status, std::string_view type, const std::string& body) {
  return Head(status, type, body.size()) + body;
}

std::string CutDesignStream(const std::string& answer) {
  std::vector<std::string> fragments = LinesWithBreaks(answer);
  std::string body;
  std::size_t announced = 14;  // "data: [DONE]\n" and more that never comes
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    const std::string line = DesignStreamLine(fragments[i]);
    if (i < fragments.size() / 2) body += line;
    announced += line.size();
  }
  return Head("200 OK", "text/event-stream", announced) + body;
}

std::vector<std::string> Pieces(const std::string& answer) {
  std::mt19937 random(7);
  return CutIntoPieces(answer, random);
}

// The message of the error modes: the answer file's text when there is one.
std::string Said(const std::string& answer, std::string_view otherwise) {
  return answer.empty() ? std::string(otherwise) : answer;
}

std::string Response(const Options& options, const std::string& request) {
  if (!request.starts_with("POST /v1/chat/completions ")) {
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }
  const std::string answer = ReadFileBytes(options.answer_file);
  const std::string& mode = options.mode;
  constexpr std::string_view kStream = "text/event-stream";
  constexpr std::string_view kJson = "application/json";
  if (mode == "cut") return CutDesignStream(answer);
  if (mode == "openai") return Whole("200 OK", kStream, OpenAiStreamBody(Pieces(answer)));
  if (mode == "events") {
    return Whole("200 OK", kStream,
                 OpenAiStreamBody(Pieces(answer), {.comments_and_events = true, .crlf = true}));
  }
  if (mode == "json" || mode == "long-line") {
    return Whole("200 OK", kJson, NonStreamedBody(answer));
  }
  if (mode == "error") {
    return Whole("401 Unauthorized", kJson, ErrorObjectBody(Said(answer, "invalid api key")));
  }
  if (mode == "error-stream") {
    return Whole("200 OK", kStream, ErrorMidStreamBody(Said(answer, "rate limit reached")));
  }
  if (mode == "code-error") {
    return Whole("200 OK", kJson, CodeErrorBody(Said(answer, "AppIdNoAuthError")));
  }
  if (mode == "html") return Whole("502 Bad Gateway", "text/html", HtmlPageBody());
  if (mode == "plain") {
    return Whole("503 Service Unavailable", "text/plain", Said(answer, "Service Unavailable"));
  }
  if (mode == "empty-stream") return Whole("200 OK", kStream, EmptyStreamBody());
  return Whole("200 OK", kStream, DesignStreamBody(answer));
}

// The openai stream one event at a time, with a pause before each, and no
// announced length: the end of the connection ends the body.
void SendSlowly(int fd, const Options& options) {
  const std::string body = OpenAiStreamBody(Pieces(ReadFileBytes(options.answer_file)));
  SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find("\n\n", start);
    end = end == std::string::npos ? body.size() : end + 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!SendAll(fd, std::string_view(body).substr(start, end - start))) return;
    start = end;
  }
}

constexpr std::string_view kUnannouncedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";

// Chunk after chunk of code until the client goes away.
void SendEndlessly(int fd) {
  std::string batch;
  for (std::size_t i = 0; i < 256; ++i) {
    batch +=
        "data: " + OpenAiChunk("\"content\":\"print(" + std::to_string(i) + ")\\n\"", i, false) +
        "\n\n";
  }
  if (!SendAll(fd, kUnannouncedHead)) return;
  while (SendAll(fd, batch)) {
  }
}

void SendLongLineStream(int fd, const Options& options) {
  SendAll(fd, std::string(kUnannouncedHead) +
                  OpenAiStreamBody({ReadFileBytes(options.answer_file)}, {.reasoning = false}));
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view name = argv[i];
    if (name == "--mode") options.mode = argv[i + 1];
    if (name == "--answer") options.answer_file = argv[i + 1];
    if (name == "--record") options.record_file = argv[i + 1];
    if (name == "--lifetime") options.lifetime_seconds = std::strtoul(argv[i + 1], nullptr, 10);
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  // However the tests end, the service does not outlive them for long.
  ::alarm(options.lifetime_seconds);

  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return 1;
  }
  std::printf("%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
  std::fflush(stdout);

  // Connections of the silent mode stay open until the program ends.
  std::vector<int> held;
  for (;;) {
    int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string request;
    bool complete = ReadRequest(client, request);
    if (!options.record_file.empty())
      std::ofstream(options.record_file, std::ios::binary) << request;
    if (options.mode == "silent") {
      held.push_back(client);
      continue;
    }
    const bool asked = complete && request.starts_with("POST /v1/chat/completions ");
    if (asked && options.mode == "slow") {
      SendSlowly(client, options);
    } else if (asked && options.mode == "endless") {
      SendEndlessly(client);
    } else if (asked && options.mode == "long-line-stream") {
      SendLongLineStream(client, options);
    } else if (complete) {
      SendAll(client, Response(options, request));
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }
}
