#pragma once

// The bodies that chat services send, built from an answer text: the
// design's stream, OpenAI-compatible streams in their common variants, a
// non-streamed answer, and the ways services report errors. The fake service
// sends them over HTTP; the tests of the clean-up read them directly.

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tavuno::testing {

// Escaped as services do it: < and > as \u003c and \u003e.
inline std::string JsonStringContent(std::string_view text) {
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

// The design's stream: every line of `answer` (its LF included) is one
// fragment, a blank line after each, "data: [DONE]" last.
inline std::string DesignStreamLine(std::string_view fragment) {
  return "data: {\"id\":\"chat-1\",\"object\":\"chat.completion.chunk\",\"choices\":[{\"delta\":"
         "{\"role\":\"assistant\",\"content\":\"" +
         JsonStringContent(fragment) + "\"},\"index\":0}]}\n\n";
}

inline std::vector<std::string> LinesWithBreaks(std::string_view answer) {
  std::vector<std::string> fragments;
  std::size_t start = 0;
  while (start < answer.size()) {
    std::size_t end = answer.find('\n', start);
    end = end == std::string_view::npos ? answer.size() : end + 1;
    fragments.emplace_back(answer.substr(start, end - start));
    start = end;
  }
  return fragments;
}

inline std::string DesignStreamBody(std::string_view answer) {
  std::string body;
  for (const std::string& fragment : LinesWithBreaks(answer)) body += DesignStreamLine(fragment);
  return body + "data: [DONE]\n";
}

// `text` cut into pieces of `min_characters` to `max_characters` UTF-8
// characters, as a service cuts its tokens.
inline std::vector<std::string> CutIntoPieces(std::string_view text, std::mt19937& random,
                                              int min_characters = 1, int max_characters = 5) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    int characters = std::uniform_int_distribution<int>(min_characters, max_characters)(random);
    std::size_t end = at;
    while (end < text.size() && characters > 0) {
      ++end;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      --characters;
    }
    pieces.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return pieces;
}

// How an OpenAI-compatible stream is laid out; every variant seen in the
// wild that carries the same content.
struct StreamStyle {
  // Chunks of thinking before the answer, which must not reach the program.
  bool reasoning = true;
  // "data:{...}" instead of "data: {...}" on every other chunk.
  bool data_without_space = true;
  // "index" after "delta" on every third chunk (with finish_reason after it).
  bool index_after_delta = true;
  // A comment line and "event:" lines, as some servers send them.
  bool comments_and_events = false;
  // CR LF line ends instead of LF.
  bool crlf = false;
};

inline std::string OpenAiChunk(std::string_view delta, std::size_t number, bool index_after_delta) {
  const std::string head =
      "{\"id\":\"chatcmpl-7\",\"object\":\"chat.completion.chunk\",\"created\":"
      "1700000000,\"model\":\"m-1\",\"system_fingerprint\":null,\"choices\":[{";
  const std::string delta_field = "\"delta\":{" + std::string(delta) + "}";
  if (index_after_delta && number % 3 == 2) {
    return head + delta_field + ",\"index\":0,\"finish_reason\":null}]}";
  }
  return head + "\"index\":0," + delta_field + ",\"logprobs\":null,\"finish_reason\":null}]}";
}

inline std::string OpenAiStreamBody(const std::vector<std::string>& pieces,
                                    const StreamStyle& style = {}) {
  const std::string end = style.crlf ? "\r\n" : "\n";
  std::string body;
  std::size_t number = 0;
  auto event = [&](const std::string& json) {
    if (style.comments_and_events) body += "event: message" + end;
    body += (style.data_without_space && number % 2 == 1 ? "data:" : "data: ") + json + end + end;
    ++number;
  };
  if (style.comments_and_events) body += ": OPENROUTER PROCESSING" + end + end;
  event(OpenAiChunk("\"role\":\"assistant\",\"content\":\"\"", number, style.index_after_delta));
  if (style.reasoning) {
    for (const char* thought : {"用户想要", "一个程序。", "先想想\\n"}) {
      event(OpenAiChunk("\"content\":null,\"reasoning_content\":\"" + std::string(thought) + "\"",
                        number, style.index_after_delta));
    }
  }
  for (const std::string& piece : pieces) {
    event(OpenAiChunk("\"content\":\"" + JsonStringContent(piece) + "\"", number,
                      style.index_after_delta));
  }
  event(
      "{\"id\":\"chatcmpl-7\",\"object\":\"chat.completion.chunk\",\"choices\":[{\"index\":0,"
      "\"delta\":{},\"finish_reason\":\"stop\"}]}");
  event(
      "{\"id\":\"chatcmpl-7\",\"object\":\"chat.completion.chunk\",\"choices\":[],\"usage\":{"
      "\"prompt_tokens\":12,\"completion_tokens\":" +
      std::to_string(pieces.size()) + ",\"total_tokens\":" + std::to_string(pieces.size() + 12) +
      "}}");
  return body + "data: [DONE]" + end + end;
}

// A non-streamed answer, pretty-printed over several lines.
inline std::string NonStreamedBody(std::string_view answer) {
  return "{\n  \"id\": \"chatcmpl-8\",\n  \"object\": \"chat.completion\",\n  \"choices\": [\n"
         "    {\n      \"index\": 0,\n      \"message\": {\n        \"role\": \"assistant\",\n"
         "        \"content\": \"" +
         JsonStringContent(answer) +
         "\"\n      },\n      \"finish_reason\": \"stop\"\n    }\n  ],\n"
         "  \"usage\": {\"prompt_tokens\": 9, \"completion_tokens\": 12}\n}\n";
}

// The error object of OpenAI-compatible services, over several lines.
inline std::string ErrorObjectBody(std::string_view message) {
  return "{\n  \"error\": {\n    \"message\": \"" + JsonStringContent(message) +
         "\",\n    \"type\": \"invalid_request_error\",\n    \"code\": \"invalid_api_key\"\n  "
         "}\n}\n";
}

// Some content, then the error object as a data line.
inline std::string ErrorMidStreamBody(std::string_view message) {
  return "data: " + OpenAiChunk("\"content\":\"下面\"", 0, false) +
         "\n\ndata: " + OpenAiChunk("\"content\":\"是程序\"", 1, false) +
         "\n\ndata: {\"error\":{\"message\":\"" + JsonStringContent(message) +
         "\",\"code\":\"rate_limit\"}}\n\n";
}

// The code-and-message object some services answer with.
inline std::string CodeErrorBody(std::string_view message) {
  return "{\"code\":10013,\"message\":\"" + JsonStringContent(message) +
         "\",\"sid\":\"cht000b1234\"}\n";
}

inline std::string HtmlPageBody() {
  return "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n"
         "<center><h1>502 Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n"
         "</body>\r\n</html>\r\n";
}

// A stream that ends without having said anything.
inline std::string EmptyStreamBody() { return OpenAiStreamBody({}, {.reasoning = false}); }

}  // namespace tavuno::testing
