#include "ai/chat_response.h"

#include <cstring>

#include "ai/answer_program.h"
#include "ai/chat_json.h"
#include "ai/fragments.h"
#include "ai/service_error_message.h"
#include "base/line_breaks.h"
#include "base/line_trim.h"

namespace tavuno {
namespace {

bool IsLineBreak(char byte) { return byte == '\n' || byte == '\r'; }

// string_view::find looks for the first byte with memchr and then compares;
// with a needle that starts with a double quote that stops at every JSON
// string. memmem skips along the whole needle.
std::size_t FindBytes(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  const void* found =
      ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return found ? static_cast<const char*>(found) - text.data() : std::string_view::npos;
}

// A line with both fragment markers. The end marker is rare outside the
// design's stream, so the body is searched for it first and only the lines
// that hold it are looked at.
bool IsDesignStream(std::string_view body) {
  std::size_t at = FindBytes(body, kFragmentEndMarker, 0);
  while (at != std::string_view::npos) {
    std::size_t line_start = at;
    while (line_start > 0 && !IsLineBreak(body[line_start - 1])) --line_start;
    std::size_t line_end = at + kFragmentEndMarker.size();
    while (line_end < body.size() && !IsLineBreak(body[line_end])) ++line_end;
    const std::string_view line = body.substr(line_start, line_end - line_start);
    if (line.find(kFragmentStartMarker) != std::string_view::npos) return true;
    at = FindBytes(body, kFragmentEndMarker, line_end);
  }
  return false;
}

ChatResponse Program(std::string_view answer) {
  ChatResponse response;
  response.kind = ChatResponse::Kind::kProgram;
  response.program_lines = ProgramFromAnswer(answer);
  return response;
}

ChatResponse Failure(std::string_view reply, std::string_view api_key) {
  ChatResponse response;
  response.kind = ChatResponse::Kind::kServiceError;
  response.error_message = LooksLikeHtml(reply)
                               ? ServiceErrorMessage(TextOfHtmlPage(reply), api_key)
                               : ServiceErrorMessage(reply, api_key);
  return response;
}

// The answer as the whole body, one JSON value (a non-streamed answer, an
// error object spread over several lines). False when the body is no JSON.
bool ReadAsOneValue(std::string_view body, std::string_view api_key, ChatJsonReader& reader,
                    ChatResponse& response) {
  const std::string_view trimmed = TrimLine(body);
  if (!trimmed.starts_with('{') && !trimmed.starts_with('[')) return false;
  std::string content;
  std::string error;
  switch (reader.Read(trimmed, content, error)) {
    case ChatJsonKind::kNotJson:
      return false;
    case ChatJsonKind::kContent:
      response = IsBlankLine(content) ? Failure({}, api_key) : Program(content);
      return true;
    case ChatJsonKind::kError:
      response = Failure(error, api_key);
      return true;
    case ChatJsonKind::kOther:
      response = Failure(error.empty() ? trimmed : std::string_view(error), api_key);
      return true;
  }
  return false;
}

// Server-sent events: "data:" lines with a JSON chunk each, up to
// "data: [DONE]". Comments (":"), event, id and retry lines carry nothing.
ChatResponse ReadAsStream(std::string_view body, std::string_view api_key, ChatJsonReader& reader) {
  std::string content;
  std::string error;
  bool failed = false;
  // Lines that are neither events nor JSON: a plain error text, a page.
  std::string stray;
  LineReader lines(body, LineBreakRule::kFile);
  for (std::string_view line; !failed && lines.Next(line);) {
    const std::string_view trimmed = TrimLine(line);
    if (trimmed.empty() || trimmed.starts_with(':') || trimmed.starts_with("event:") ||
        trimmed.starts_with("id:") || trimmed.starts_with("retry:")) {
      continue;
    }
    if (!trimmed.starts_with("data:")) {
      stray.append(line).push_back('\n');
      continue;
    }
    const std::string_view data = TrimLine(trimmed.substr(5));
    if (data == "[DONE]") break;
    switch (reader.Read(data, content, error)) {
      case ChatJsonKind::kError:
        failed = true;
        break;
      case ChatJsonKind::kNotJson:
        stray.append(data).push_back('\n');
        break;
      case ChatJsonKind::kContent:
      case ChatJsonKind::kOther:
        break;
    }
  }
  if (failed) return Failure(error, api_key);
  if (!IsBlankLine(content)) return Program(content);
  return Failure(IsBlankLine(stray) ? error : stray, api_key);
}

}  // namespace

ChatResponse InterpretResponse(std::string_view body, std::string_view api_key) {
  if (IsDesignStream(body)) {
    ChatResponse response;
    response.kind = ChatResponse::Kind::kDesignStream;
    response.design = ProcessResponse(SplitFileText(body));
    return response;
  }
  ChatJsonReader reader;
  ChatResponse response;
  if (ReadAsOneValue(body, api_key, reader, response)) return response;
  return ReadAsStream(body, api_key, reader);
}

}  // namespace tavuno
