#include "blanks/replace_ignore_case.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavuno {
namespace {

// Only ASCII letters have a second case here: a byte of a multi-byte UTF-8
// character is at least 0x80 and so always stands for itself.
constexpr unsigned char FoldCase(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

constexpr bool IsAsciiLetter(unsigned char byte) {
  const unsigned char lower = byte | 0x20;
  return lower >= 'a' && lower <= 'z';
}

// Skips ahead to the next byte that can start a match, eight bytes at a time,
// so that the text between matches costs little more than copying it.
class FirstByteFinder {
 public:
  explicit FirstByteFinder(unsigned char first)
      : wanted_(IsAsciiLetter(first) ? (first | 0x20) : first),
        case_bit_(IsAsciiLetter(first) ? 0x20 : 0),
        wanted_word_(Broadcast(wanted_)),
        case_bits_word_(Broadcast(case_bit_)) {}

  // The first position at or after `from` whose byte starts a match, or
  // `size` when there is none.
  std::size_t Find(const unsigned char* data, std::size_t from, std::size_t size) const {
    std::size_t position = from;
    if constexpr (std::endian::native == std::endian::little) {
      for (; position + sizeof(std::uint64_t) <= size; position += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, data + position, sizeof word);
        // A zero byte marks a candidate. The lowest flagged byte is always a
        // true zero; borrows can only flag bytes above it.
        const std::uint64_t difference = (word | case_bits_word_) ^ wanted_word_;
        const std::uint64_t zeros =
            (difference - Broadcast(0x01)) & ~difference & Broadcast(0x80);
        if (zeros != 0) return position + std::countr_zero(zeros) / 8;
      }
    }
    for (; position < size; ++position) {
      if ((data[position] | case_bit_) == wanted_) return position;
    }
    return size;
  }

 private:
  static constexpr std::uint64_t Broadcast(unsigned char byte) {
    return 0x0101010101010101ULL * byte;
  }

  unsigned char wanted_;
  unsigned char case_bit_;
  std::uint64_t wanted_word_;
  std::uint64_t case_bits_word_;
};

// For each prefix of the pattern, the length of its longest proper prefix
// that is also its suffix: where a partial match resumes after a mismatch,
// so that no text byte is read twice.
std::vector<std::size_t> FallbackLengths(const std::string& pattern) {
  std::vector<std::size_t> fallback(pattern.size(), 0);
  std::size_t length = 0;
  for (std::size_t i = 1; i < pattern.size(); ++i) {
    while (length > 0 && pattern[i] != pattern[length]) length = fallback[length - 1];
    if (pattern[i] == pattern[length]) ++length;
    fallback[i] = length;
  }
  return fallback;
}

}  // namespace

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
  if (pattern.empty()) return std::string(text);

  std::string folded_pattern(pattern.size(), '\0');
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    folded_pattern[i] = static_cast<char>(FoldCase(static_cast<unsigned char>(pattern[i])));
  }
  const std::vector<std::size_t> fallback = FallbackLengths(folded_pattern);
  const FirstByteFinder finder(static_cast<unsigned char>(pattern[0]));

  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t pattern_size = folded_pattern.size();

  std::string result;
  result.reserve(size);
  std::size_t copied = 0;   // text before this position is already in the result
  std::size_t matched = 0;  // pattern bytes matched just before `position`
  std::size_t position = 0;
  while (position < size) {
    if (matched == 0) {
      position = finder.Find(data, position, size);
      if (position == size) break;
    }
    const char byte = static_cast<char>(FoldCase(data[position]));
    while (matched > 0 && byte != folded_pattern[matched]) matched = fallback[matched - 1];
    if (byte == folded_pattern[matched]) ++matched;
    ++position;
    if (matched == pattern_size) {
      result.append(text.substr(copied, position - pattern_size - copied));
      result.append(replacement);
      copied = position;
      // Starting over empty keeps matches apart and the replacement unscanned.
      matched = 0;
    }
  }
  result.append(text.substr(copied));
  return result;
}

}  // namespace tavuno
