/*
 * A recursive-descent reader that turns text into a tree of JsonValue nodes, which a test then
 * walks with Member and Element. Parse makes one parser whose methods share the text and the
 * cursor at_, each going on where the last one stopped. Value looks at the next character and
 * hands over to Object, Array or String; the first two call Value again for what they hold. A
 * failure travels up as nullopt and ends the parse, since the cursor is not put back for another
 * try.
 */
#pragma once

// Just enough JSON to check a request body in tests: objects, arrays,
// strings (all escapes, \u with surrogate pairs, to UTF-8), true, false,
// null and integers. Parse returns nullopt on anything malformed.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavuno::testing {

// A value made without arguments is null, because nullptr_t is the first alternative. Object
// relies on this: members[*name] makes such a value before assigning to it.
struct JsonValue {
  std::variant<std::nullptr_t, bool, long, std::string, std::vector<JsonValue>,
               std::map<std::string, JsonValue>>
      value;

  // Gives nullptr both when this is no object and when the name is missing; a member that is JSON
  // null gives a real pointer. The pointer leads into this tree and is good only while the tree
  // lives unchanged.
  const JsonValue* Member(const std::string& name) const {
    auto* object = std::get_if<std::map<std::string, JsonValue>>(&value);
    if (!object) return nullptr;
    auto found = object->find(name);
    return found == object->end() ? nullptr : &found->second;
  }
  const JsonValue* Element(std::size_t i) const {
    auto* array = std::get_if<std::vector<JsonValue>>(&value);
    return array && i < array->size() ? &(*array)[i] : nullptr;
  }
};

class TinyJsonParser {
 public:
  static std::optional<JsonValue> Parse(std::string_view text) {
    TinyJsonParser parser(text);
    auto value = parser.Value();
    parser.SkipSpace();
    // Leftover text is an error too: "1 2" yields the value 1, but the cursor then stands at 2 of
    // 3.
    if (!value || parser.at_ != text.size()) return std::nullopt;
    return value;
  }

 private:
  explicit TinyJsonParser(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  // Skips no space first, so it can also demand that the second half of a surrogate pair follows
  // at once. Near the end substr gives a shorter piece, which simply does not match.
  bool TakeWord(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  std::optional<JsonValue> Value() {
    SkipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    char c = text_[at_];
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      auto s = String();
      if (!s) return std::nullopt;
      return JsonValue{*s};
    }
    if (TakeWord("true")) return JsonValue{true};
    if (TakeWord("false")) return JsonValue{false};
    if (TakeWord("null")) return JsonValue{nullptr};
    std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // Nothing was taken, so this character starts no value. With 1.5 the cursor stops at the
    // point, and the caller fails on what is left.
    if (at_ == start) return std::nullopt;
    return JsonValue{std::stol(std::string(text_.substr(start, at_ - start)))};
  }

  std::optional<JsonValue> Object() {
    ++at_;
    std::map<std::string, JsonValue> members;
    // The empty object is settled here because the loop demands a name each time round; that is
    // also why a comma before the closing brace is refused.
    if (Take('}')) return JsonValue{members};
    do {
      SkipSpace();
      auto name = String();
      if (!name || !Take(':')) return std::nullopt;
      auto value = Value();
      if (!value) return std::nullopt;
      // When a name comes twice, the later value replaces the earlier one.
      members[*name] = std::move(*value);
    } while (Take(','));
    if (!Take('}')) return std::nullopt;
    return JsonValue{members};
  }

  std::optional<JsonValue> Array() {
    ++at_;
    std::vector<JsonValue> elements;
    if (Take(']')) return JsonValue{elements};
    do {
      auto value = Value();
      if (!value) return std::nullopt;
      elements.push_back(std::move(*value));
    } while (Take(','));
    if (!Take(']')) return std::nullopt;
    return JsonValue{elements};
  }

  std::optional<unsigned> Hex4() {
    // One check for all four digits lets the loop read without looking at the end again.
    if (at_ + 4 > text_.size()) return std::nullopt;
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= c - '0';
      else if (c >= 'a' && c <= 'f')
        code |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        code |= c - 'A' + 10;
      else
        return std::nullopt;
    }
    return code;
  }

  // Each byte after the first carries six bits. 0xe9 takes the second branch: 0xc0 | 3 gives 0xc3
  // and 0x80 | 0x29 gives 0xa9.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xc0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xe0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      out += static_cast<char>(0xf0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      out += static_cast<char>(0x80 | (code & 0x3f));
    }
  }

  std::optional<std::string> String() {
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    ++at_;
    std::string out;
    while (at_ < text_.size()) {
      char c = text_[at_++];
      if (c == '"') return out;
      // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative
      // and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      char e = text_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          auto code = Hex4();
          if (!code) return std::nullopt;
          if (*code >= 0xd800 && *code < 0xdc00) {
            if (!TakeWord("\\u")) return std::nullopt;
            auto low = Hex4();
            if (!low || *low < 0xdc00 || *low >= 0xe000) return std::nullopt;
            *code = 0x10000 + ((*code - 0xd800) << 10) + (*low - 0xdc00);
          }
          AppendUtf8(out, *code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    // The text ended before the closing quote.
    return std::nullopt;
  }

  // Views the caller's text, which must live until Parse returns; the result holds copies of its
  // strings and may outlive it.
  std::string_view text_;
  // Never goes past text_.size(), which substr needs so as not to throw.
  std::size_t at_ = 0;
};

}  // namespace tavuno::testing
