// A stand-in for the chat-completion service, for tests only. It listens on
// 127.0.0.1 on a port the system picks, prints that port on a line of its
// own, and answers POST /v1/chat/completions in the service's line format:
// one line per fragment, blank lines between them, "data: [DONE]" last.
//
//   fake_chat_service --mode answer|error|cut|silent [--answer FILE]
//                     [--record FILE] [--lifetime SECONDS]
//
// answer: every line of FILE (its LF included) is one fragment.
// cut:    the first half of those fragments, then the connection is closed
//         although the announced length is longer.
// error:  a 401 with an error text and no fragment.
// silent: takes the request and never answers.
// The raw bytes of the last request go to the --record file. The program
// ends by itself after --lifetime seconds (60 by default).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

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

// Escaped as the service does it: < and > as \u003c and \u003e.
std::string JsonStringContent(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      default:
        if (code < 0x20) {
          out += "\\u00";
          out += kHex[code >> 4];
          out += kHex[code & 0x0f];
        } else {
          out += byte;
        }
    }
  }
  return out;
}

std::vector<std::string> Fragments(const std::string& answer) {
  std::vector<std::string> fragments;
  std::size_t start = 0;
  while (start < answer.size()) {
    std::size_t end = answer.find('\n', start);
    end = end == std::string::npos ? answer.size() : end + 1;
    fragments.push_back(answer.substr(start, end - start));
    start = end;
  }
  return fragments;
}

std::string StreamLine(const std::string& fragment) {
  return "data: {\"id\":\"chat-1\",\"object\":\"chat.completion.chunk\",\"choices\":[{\"delta\":"
         "{\"role\":\"assistant\",\"content\":\"" +
         JsonStringContent(fragment) + "\"},\"index\":0}]}\n\n";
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

std::string Response(const Options& options, const std::string& request) {
  if (!request.starts_with("POST /v1/chat/completions ")) {
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  }
  if (options.mode == "error") {
    std::string body =
        "{\"error\":{\"message\":\"invalid api key\",\"type\":\"authentication_error\"}}\n";
    return "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }
  std::vector<std::string> fragments = Fragments(ReadFileBytes(options.answer_file));
  std::string body;
  std::size_t sent_fragments = options.mode == "cut" ? fragments.size() / 2 : fragments.size();
  for (std::size_t i = 0; i < sent_fragments; ++i) body += StreamLine(fragments[i]);
  std::size_t announced = body.size();
  if (options.mode == "cut") {
    for (std::size_t i = sent_fragments; i < fragments.size(); ++i) {
      announced += StreamLine(fragments[i]).size();
    }
    announced += 14;
  } else {
    body += "data: [DONE]\n";
    announced = body.size();
  }
  return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nContent-Length: " +
         std::to_string(announced) + "\r\nConnection: close\r\n\r\n" + body;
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
    if (complete) SendAll(client, Response(options, request));
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }
}
