#include "ai/chat_json.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tavuno {
namespace {

using Allocator = rapidjson::MemoryPoolAllocator<>;
using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Allocator, Allocator>;
using Value = Document::ValueType;

const Value* Member(const Value& object, const char* name) {
  if (!object.IsObject()) return nullptr;
  const auto found = object.FindMember(name);
  return found == object.MemberEnd() ? nullptr : &found->value;
}

const Value* StringMember(const Value& object, const char* name) {
  const Value* value = Member(object, name);
  return value && value->IsString() ? value : nullptr;
}

// Whether `value` nests no deeper than `levels`; looks no deeper than that.
bool IsShallow(const Value& value, int levels) {
  if (!value.IsObject() && !value.IsArray()) return true;
  if (levels == 0) return false;
  if (value.IsArray()) {
    for (const Value& element : value.GetArray()) {
      if (!IsShallow(element, levels - 1)) return false;
    }
    return true;
  }
  for (const auto& member : value.GetObject()) {
    if (!IsShallow(member.value, levels - 1)) return false;
  }
  return true;
}

std::string Text(const Value& value) {
  if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
  // Writing the value out recurses as deep as it nests.
  if (!IsShallow(value, 32)) return "…";
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool IsNonZeroCode(const Value& code) {
  if (code.IsNumber()) return code.GetDouble() != 0;
  return false;
}

ChatJsonKind ReadValue(const Value& root, std::string& content, std::string& error) {
  if (!root.IsObject()) return ChatJsonKind::kOther;
  if (const Value* failure = Member(root, "error"); failure && !failure->IsNull()) {
    const Value* message = StringMember(*failure, "message");
    error = Text(message ? *message : *failure);
    return ChatJsonKind::kError;
  }
  const Value* code = Member(root, "code");
  if (code && IsNonZeroCode(*code)) {
    const Value* message = StringMember(root, "message");
    error = message ? Text(*message) : Text(root);
    return ChatJsonKind::kError;
  }
  const Value* choices = Member(root, "choices");
  if (choices && choices->IsArray() && !choices->Empty()) {
    const Value& choice = (*choices)[0];
    for (const char* part : {"delta", "message"}) {
      const Value* holder = Member(choice, part);
      if (const Value* piece = holder ? StringMember(*holder, "content") : nullptr) {
        content.append(piece->GetString(), piece->GetStringLength());
        break;
      }
    }
    return ChatJsonKind::kContent;
  }
  for (const char* words : {"message", "detail"}) {
    if (const Value* said = StringMember(root, words)) {
      error = Text(*said);
      break;
    }
  }
  return ChatJsonKind::kOther;
}

}  // namespace

// A chunk of a stream is a few hundred bytes: its values, their strings and
// the parser's stack fit in these buffers, and nothing is allocated per chunk.
// The chunk is parsed in place in a copy of its own, which is nearly twice
// as fast as copying each string out of a read-only view and asks nothing
// of the caller's bytes.
struct ChatJsonReader::Memory {
  char value_buffer[16 * 1024];
  char stack_buffer[4 * 1024];
  Allocator values{value_buffer, sizeof value_buffer};
  Allocator stack{stack_buffer, sizeof stack_buffer};
  std::string chunk;
};

ChatJsonReader::ChatJsonReader() : memory_(std::make_unique<Memory>()) {}
ChatJsonReader::~ChatJsonReader() = default;

ChatJsonKind ChatJsonReader::Read(std::string_view json, std::string& content, std::string& error) {
  ChatJsonKind kind = ChatJsonKind::kNotJson;
  // The parse ends at a NUL byte, and JSON text never holds one.
  if (json.find('\0') != std::string_view::npos) return kind;
  {
    Document document(&memory_->values, 1024, &memory_->stack);
    // Iterative, since a recursive parse of a service's deeply nested reply
    // could run out of stack.
    memory_->chunk.assign(json);
    document.ParseInsitu<rapidjson::kParseIterativeFlag>(memory_->chunk.data());
    if (!document.HasParseError()) kind = ReadValue(document, content, error);
  }
  memory_->values.Clear();
  memory_->stack.Clear();
  return kind;
}

}  // namespace tavuno
