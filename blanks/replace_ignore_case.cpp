#include "blanks/replace_ignore_case.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Finds the bytes that can start a match, 64 at a time, so that the text
// between matches costs little more than copying it. A byte is a candidate
// when, with the case bit set for a letter, it equals the wanted byte;
// setting 0x20 maps only 'A'..'Z' onto 'a'..'z'.
class CandidateScanner {
 public:
  CandidateScanner(std::string_view text, unsigned char first)
      : data_(reinterpret_cast<const unsigned char*>(text.data())),
        size_(text.size()),
        case_bit_(IsAsciiLetter(first) ? 0x20 : 0),
        wanted_(first | case_bit_) {}

  // The first candidate at or after `from`, or the text's size when there is
  // none. `from` never decreases from one call to the next.
  std::size_t Next(std::size_t from) {
    if (window_ < size_ && from < window_ + kWindow) {
      const std::uint64_t ahead = hits_ & (~std::uint64_t{0} << (from - window_));
      if (ahead != 0) return window_ + std::countr_zero(ahead);
      from = window_ + kWindow;
    }
    for (window_ = from; window_ < size_; window_ += kWindow) {
      hits_ = HitsAt(window_);
      if (hits_ != 0) return window_ + std::countr_zero(hits_);
    }
    return size_;
  }

  static constexpr std::size_t kWindow = 64;

  // Bit i is set when the byte at `start` + i is a candidate.
  std::uint64_t HitsAt(std::size_t start) const {
    std::uint64_t hits = 0;
#if defined(__SSE2__)
    if (start + kWindow <= size_) {
      const __m128i wanted = _mm_set1_epi8(static_cast<char>(wanted_));
      const __m128i case_bit = _mm_set1_epi8(static_cast<char>(case_bit_));
      for (std::size_t block = 0; block < kWindow; block += 16) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + start + block));
        const unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, case_bit), wanted)));
        hits |= std::uint64_t{mask} << block;
      }
      return hits;
    }
#endif
    const std::size_t end = std::min(start + kWindow, size_);
    for (std::size_t position = start; position < end; ++position) {
      if ((data_[position] | case_bit_) == wanted_) hits |= std::uint64_t{1} << (position - start);
    }
    return hits;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  unsigned char case_bit_;
  unsigned char wanted_;
  std::size_t window_ = std::string_view::npos;  // start of the window `hits_` describes
  std::uint64_t hits_ = 0;
};

// Finds the leftmost non-overlapping matches of a pattern of any length:
// while nothing is matched it skips to the next candidate first byte, then it
// takes Knuth-Morris-Pratt steps. The scan never moves backwards, so the time
// stays linear in the text even for patterns like "aaab" in "aaaa...".
class CaseBlindMatcher {
 public:
  explicit CaseBlindMatcher(std::string_view pattern)
      : pattern_(pattern.size(), '\0'), fallback_(pattern.size(), 0) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      pattern_[i] = static_cast<char>(FoldCase(static_cast<unsigned char>(pattern[i])));
    }
    std::size_t length = 0;
    for (std::size_t i = 1; i < pattern_.size(); ++i) {
      while (length > 0 && pattern_[i] != pattern_[length]) length = fallback_[length - 1];
      if (pattern_[i] == pattern_[length]) ++length;
      fallback_[i] = length;
    }
  }

  // Calls on_match(start) for each match, in order.
  template <typename OnMatch>
  void ForEachMatch(std::string_view text, OnMatch on_match) const {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    CandidateScanner candidates(text, static_cast<unsigned char>(pattern_[0]));
    std::size_t matched = 0;  // pattern bytes matched just before `position`
    std::size_t position = 0;
    while (position < size) {
      if (matched == 0) {
        position = candidates.Next(position);
        if (position == size) return;
      }
      const char byte = static_cast<char>(FoldCase(data[position]));
      while (matched > 0 && byte != pattern_[matched]) matched = fallback_[matched - 1];
      if (byte == pattern_[matched]) ++matched;
      ++position;
      if (matched == pattern_.size()) {
        on_match(position - matched);
        // Starting over empty keeps matches apart.
        matched = 0;
      }
    }
  }

 private:
  std::string pattern_;  // upper-cased
  // For each prefix of the pattern, the length of its longest proper prefix
  // that is also its suffix: where a partial match resumes after a mismatch.
  std::vector<std::size_t> fallback_;
};

}  // namespace

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement) {
  if (pattern.empty()) return std::string(text);

  // Written through a pointer into room made ahead, which grows by doubling
  // when the replacements outgrow it; one pass over the text is enough.
  std::string result(text.size() + text.size() / 8 + replacement.size(), '\0');
  std::size_t written = 0;
  std::size_t copied = 0;  // text before this position is already in the result
  auto on_match = [&](std::size_t start) {
    const std::size_t kept = start - copied;
    if (written + kept + replacement.size() > result.size()) {
      result.resize(std::max(2 * result.size(), written + kept + replacement.size()));
    }
    std::memcpy(result.data() + written, text.data() + copied, kept);
    std::memcpy(result.data() + written + kept, replacement.data(), replacement.size());
    written += kept + replacement.size();
    copied = start + pattern.size();
  };

  if (pattern.size() == 1) {
    // The blank makers' usual case: every candidate byte is a match, so the
    // candidates are visited straight from their bit masks.
    const CandidateScanner scanner(text, static_cast<unsigned char>(pattern[0]));
    for (std::size_t window = 0; window < text.size(); window += CandidateScanner::kWindow) {
      for (std::uint64_t hits = scanner.HitsAt(window); hits != 0; hits &= hits - 1) {
        on_match(window + std::countr_zero(hits));
      }
    }
  } else {
    CaseBlindMatcher(pattern).ForEachMatch(text, on_match);
  }

  const std::size_t rest = text.size() - copied;
  result.resize(std::max(result.size(), written + rest));
  std::memcpy(result.data() + written, text.data() + copied, rest);
  result.resize(written + rest);
  return result;
}

}  // namespace tavuno
