#include "blanks/replace_ignore_case.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tavuno {
namespace {

// Only ASCII letters have a second case here: a byte of a multi-byte UTF-8
// character is at least 0x80 and so always stands for itself.
char FoldCase(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : byte;
}

// The result of one replacement, built from the text between the matches
// and a replacement for each. A plain loop is enough: a blank click on a
// megabyte of code spends far longer drawing than replacing.
class ReplacedText {
 public:
  ReplacedText(std::string_view text, std::string_view replacement)
      : text_(text), replacement_(replacement) {}

  // A match of `length` bytes at `start`, after the one before.
  void Add(std::size_t start, std::size_t length) {
    if (!matched_) result_.reserve(text_.size() + text_.size() / 8);
    result_.append(text_, copied_, start - copied_);
    result_.append(replacement_);
    copied_ = start + length;
    matched_ = true;
  }

  std::string Finish() && {
    if (!matched_) return std::string(text_);
    result_.append(text_, copied_);
    return std::move(result_);
  }

 private:
  std::string_view text_;
  std::string_view replacement_;
  std::string result_;
  std::size_t copied_ = 0;  // the text before this position is in `result_`
  bool matched_ = false;
};

}  // namespace

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
  if (pattern.empty()) return std::string(text);
  // Knuth-Morris-Pratt on the upper-cased bytes: the scan never moves
  // backwards, so near misses such as "aaab" in "aaaa..." cost no more than
  // any other text. `fallback[i]` is the length of the longest proper prefix
  // of the pattern's first i + 1 bytes that is also their suffix: where a
  // partial match resumes after a mismatch.
  std::string folded(pattern);
  for (char& byte : folded) byte = FoldCase(byte);
  std::vector<std::size_t> fallback(folded.size(), 0);
  for (std::size_t i = 1, length = 0; i < folded.size(); ++i) {
    while (length > 0 && folded[i] != folded[length]) length = fallback[length - 1];
    if (folded[i] == folded[length]) ++length;
    fallback[i] = length;
  }
  ReplacedText result(text, replacement);
  std::size_t matched = 0;  // pattern bytes matched just before `position`
  for (std::size_t position = 0; position < text.size(); ++position) {
    const char byte = FoldCase(text[position]);
    while (matched > 0 && byte != folded[matched]) matched = fallback[matched - 1];
    if (byte == folded[matched]) ++matched;
    if (matched == folded.size()) {
      result.Add(position + 1 - matched, matched);
      // Starting over empty keeps matches apart.
      matched = 0;
    }
  }
  return std::move(result).Finish();
}

std::string ReplaceEachByteIgnoreCase(std::string_view text, std::string_view bytes,
                                      std::string_view replacement) {
  std::array<bool, 256> wanted{};
  for (const char byte : bytes) {
    wanted[static_cast<unsigned char>(byte)] = true;
    wanted[static_cast<unsigned char>(FoldCase(byte))] = true;
    if (byte >= 'A' && byte <= 'Z') wanted[static_cast<unsigned char>(byte + 32)] = true;
  }
  ReplacedText result(text, replacement);
  for (std::size_t position = 0; position < text.size(); ++position) {
    if (wanted[static_cast<unsigned char>(text[position])]) result.Add(position, 1);
  }
  return std::move(result).Finish();
}

}  // namespace tavuno
