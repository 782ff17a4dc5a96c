#include "ai/chat_response.h"

#include "ai/answer_program.h"
#include "ai/chat_json.h"
#include "ai/fragments.h"
#include "ai/line_trim.h"
#include "ai/service_error_message.h"
#include "app/line_breaks.h"

namespace tavuno {
namespace {

// Calls `visit` with every line of `body`, cut as the response file is cut:
// at LF, CR LF or a lone CR. Stops when `visit` returns false.
template <typename Visit>
void ForEachLine(std::string_view body, Visit visit) {
  std::size_t start = 0;
  while (start < body.size()) {
    const std::size_t end = body.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      visit(body.substr(start));
      return;
    }
    if (!visit(body.substr(start, end - start))) return;
    start = end + 1;
    if (body[end] == '\r' && start < body.size() && body[start] == '\n') ++start;
  }
}

bool IsDesignStream(std::string_view body) {
  bool found = false;
  ForEachLine(body, [&](std::string_view line) {
    found = line.find(kFragmentStartMarker) != std::string_view::npos &&
            line.find(kFragmentEndMarker) != std::string_view::npos;
    return !found;
  });
  return found;
}

bool IsBlank(std::string_view text) { return IsBlankLine(text); }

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
      response = IsBlank(content) ? Failure({}, api_key) : Program(content);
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
ChatResponse ReadAsStream(std::string_view body, std::string_view api_key,
                          ChatJsonReader& reader) {
  std::string content;
  std::string error;
  bool failed = false;
  // Lines that are neither events nor JSON: a plain error text, a page.
  std::string stray;
  ForEachLine(body, [&](std::string_view line) {
    const std::string_view trimmed = TrimLine(line);
    if (trimmed.empty() || trimmed.starts_with(':') || trimmed.starts_with("event:") ||
        trimmed.starts_with("id:") || trimmed.starts_with("retry:")) {
      return true;
    }
    if (!trimmed.starts_with("data:")) {
      stray.append(line).push_back('\n');
      return true;
    }
    const std::string_view data = TrimLine(trimmed.substr(5));
    if (data == "[DONE]") return false;
    switch (reader.Read(data, content, error)) {
      case ChatJsonKind::kError:
        failed = true;
        return false;
      case ChatJsonKind::kNotJson:
        stray.append(data).push_back('\n');
        return true;
      case ChatJsonKind::kContent:
      case ChatJsonKind::kOther:
        return true;
    }
    return true;
  });
  if (failed) return Failure(error, api_key);
  if (!IsBlank(content)) return Program(content);
  return Failure(IsBlank(stray) ? error : stray, api_key);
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
