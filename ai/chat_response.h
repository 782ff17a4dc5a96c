#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ai/process_response.h"

namespace tavuno {

// What the response file of one request gives the window.
struct ChatResponse {
  enum class Kind {
    // The design's stream: `design` holds what ProcessResponse made of it.
    kDesignStream,
    // Any other answer: `program_lines` is the program for both editors.
    kProgram,
    // The service refused or failed: `error_message` is the whole text of a
    // plain message box; nothing goes into the editors.
    kServiceError,
  };
  Kind kind = Kind::kServiceError;
  AnswerBuffers design;
  std::vector<std::string> program_lines;
  std::string error_message;
};

// The response file read whole (never empty). A response with a line that
// carries both fragment markers is the design's stream and goes unchanged
// through ProcessResponse. Anything else is read as one JSON answer or, when
// it is not one JSON value, as a stream of "data:" lines; their content,
// joined, becomes the program (ProgramFromAnswer). Errors of the service,
// pages and answers without content give the message, with `api_key` masked.
ChatResponse InterpretResponse(std::string_view body, std::string_view api_key);

}  // namespace tavuno
