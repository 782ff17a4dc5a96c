#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavuno {

// What one JSON text of a chat service says.
enum class ChatJsonKind {
  kNotJson,
  // A chunk or an answer with choices; its content (if any) was appended.
  kContent,
  // An error object, or a non-zero code with a message; the message was set.
  kError,
  // Valid JSON of no use here, such as a chunk with usage only.
  kOther,
};

// Reads the JSON texts of one response, one after the other. Memory is
// reused from one text to the next, since a stream has thousands of chunks.
class ChatJsonReader {
 public:
  ChatJsonReader();
  ~ChatJsonReader();
  ChatJsonReader(const ChatJsonReader&) = delete;
  ChatJsonReader& operator=(const ChatJsonReader&) = delete;

  // Appends the content of the first choice (its `delta` or its `message`)
  // to `content`; on an error sets `error` to the service's own words (a
  // top-level "message" or "detail" counts for kOther too).
  ChatJsonKind Read(std::string_view json, std::string& content, std::string& error);

 private:
  struct Memory;
  std::unique_ptr<Memory> memory_;
};

}  // namespace tavuno
