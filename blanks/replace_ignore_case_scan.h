#pragma once

// The parts of the case-blind replace that do not depend on the instructions
// it is built with: which bytes are wanted, the writer of the result and the
// scans that find the matches. A scan takes its lanes as a template argument
// (they mark the wanted bytes of a 64-byte window), so that each instruction
// set compiles its own copy with the lanes' code inlined.
// replace_ignore_case.cpp gives them lanes that compare byte by byte,
// replace_ignore_case_simd.cpp lanes of vector registers.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavuno::replace_internal {

// Only ASCII letters have a second case here: a byte of a multi-byte UTF-8
// character is at least 0x80 and so always stands for itself.
constexpr unsigned char FoldCase(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - ('a' - 'A')) : byte;
}

constexpr bool IsAsciiLetter(unsigned char byte) {
  const unsigned char lower = byte | 0x20;
  return lower >= 'a' && lower <= 'z';
}

// Setting 0x20 maps only 'A'..'Z' onto 'a'..'z', so a letter is found in
// either case by comparing the byte with the case bit set; any other byte is
// compared as it is.
constexpr unsigned char CaseBit(unsigned char byte) { return IsAsciiLetter(byte) ? 0x20 : 0; }

constexpr std::size_t kWindow = 64;

// std::popcount becomes a library call where the instruction is not assumed.
constexpr std::size_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((bits * 0x0101010101010101) >> 56);
}

// The bytes a scan looks for, each with its case bit: a byte of the text is
// wanted when, with that case bit set, it equals the wanted byte.
struct WantedBytes {
  std::vector<unsigned char> bytes;
  std::vector<unsigned char> case_bits;

  explicit WantedBytes(std::string_view from) {
    for (const char byte : from) {
      const auto value = static_cast<unsigned char>(byte);
      const auto wanted = static_cast<unsigned char>(value | CaseBit(value));
      if (std::find(bytes.begin(), bytes.end(), wanted) != bytes.end()) continue;
      bytes.push_back(wanted);
      case_bits.push_back(CaseBit(value));
    }
  }

  bool Has(unsigned char byte) const {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if ((byte | case_bits[i]) == bytes[i]) return true;
    }
    return false;
  }
};

// Copies 32 bytes; AVX2 pieces move them in one register, where memcpy would
// take two.
struct PlainPieces {
  static void Copy32(char* to, const char* from) { std::memcpy(to, from, 32); }
};

// Match starts, collected in batches and then written out with the text
// between them, so that neither finding nor copying calls a function per
// match. The gaps and the replacement are copied in whole pieces that may
// run past their end into room that the next piece overwrites.
template <typename Pieces>
class ReplacingWriter {
 public:
  ReplacingWriter(std::string_view text, std::size_t pattern_size, std::string_view replacement)
      : text_(text),
        pattern_size_(pattern_size),
        replacement_(replacement),
        starts_(kBatch + kWindow) {
    // Room for one blank mark in every eight bytes, more than the commonest
    // letter of code needs; reserving touches no memory.
    result_.reserve(text.size() + text.size() / 4 + kSlack);
    std::memcpy(padded_replacement_.data(), replacement.data(),
                std::min(replacement.size(), kPaddedReplacement));
  }

  // Adds the starts of the matches among the positions `base` + i for each
  // set bit i of `hits`, in order. Writes four entries at a time whatever
  // the count, so that a window with a few matches costs no unpredictable
  // branch.
  void AddWindow(std::size_t base, std::uint64_t hits) {
    const std::size_t count = CountBits(hits);
    std::size_t* starts = starts_.data() + count_;
    std::size_t* const end = starts + count;
    do {
      starts[0] = base + static_cast<std::size_t>(std::countr_zero(hits));
      hits &= hits - 1;
      starts[1] = base + static_cast<std::size_t>(std::countr_zero(hits));
      hits &= hits - 1;
      starts[2] = base + static_cast<std::size_t>(std::countr_zero(hits));
      hits &= hits - 1;
      starts[3] = base + static_cast<std::size_t>(std::countr_zero(hits));
      hits &= hits - 1;
      starts += 4;
    } while (starts < end);
    count_ += count;
    if (count_ >= kBatch) Flush();
  }

  void Add(std::size_t start) {
    starts_[count_++] = start;
    if (count_ >= kBatch) Flush();
  }

  std::string Finish() {
    Flush();
    // Without a match the text is the result, and a copy needs no zero-fill.
    if (copied_ == 0) return std::string(text_);
    const std::size_t rest = text_.size() - copied_;
    MakeRoom(rest);
    std::memcpy(result_.data() + written_, text_.data() + copied_, rest);
    result_.resize(written_ + rest);
    return std::move(result_);
  }

 private:
  static constexpr std::size_t kBatch = 512;
  static constexpr std::size_t kPaddedReplacement = 32;
  // Longer gaps are left to memcpy, which moves more at a time.
  static constexpr std::size_t kLongGap = 256;
  static constexpr std::size_t kGapPiece = 64;
  // Room kept past the end of the output for the whole pieces written there:
  // a gap's last piece may reach 64 bytes past it, a replacement's 32.
  static constexpr std::size_t kSlack = kGapPiece + kPaddedReplacement;

  // The output is zero-filled only just ahead of being written, while that
  // stretch is in the cache; the capacity grows by what the text so far
  // suggests the rest will need, so that a common letter regrows once.
  void MakeRoom(std::size_t bytes) {
    const std::size_t needed = written_ + bytes + kSlack;
    if (needed > result_.capacity()) {
      const std::size_t rest = text_.size() - copied_;
      const double growth = copied_ == 0 ? 1.0 : static_cast<double>(written_) / copied_;
      const auto expected = static_cast<std::size_t>(static_cast<double>(rest) * growth * 1.125);
      result_.reserve(std::max(needed, written_ + expected + kSlack));
    }
    if (needed > result_.size()) result_.resize(needed);
  }

  void Flush() {
    if (count_ == 0) return;
    const std::size_t last_end = starts_[count_ - 1] + pattern_size_;
    MakeRoom(last_end - copied_ + count_ * replacement_.size());
    if (replacement_.size() <= 16) {
      WriteMatches<16>();
    } else if (replacement_.size() <= kPaddedReplacement) {
      WriteMatches<kPaddedReplacement>();
    } else {
      WriteMatches<0>();
    }
    count_ = 0;
  }

  // Writes each match's gap and replacement, the replacement as one whole
  // piece of `kPiece` bytes, or with memcpy where `kPiece` is 0. The loop
  // keeps its state in locals: the output is written through a char
  // pointer, which may alias any member, so members would be reloaded after
  // every store.
  template <std::size_t kPiece>
  void WriteMatches() {
    char* out = result_.data() + written_;
    const char* const text = text_.data();
    const std::size_t* const starts = starts_.data();
    const std::size_t count = count_;
    const std::size_t pattern_size = pattern_size_;
    const std::size_t replacement_size = replacement_.size();
    const char* const replacement = kPiece != 0 ? padded_replacement_.data() : replacement_.data();
    std::size_t copied = copied_;
    // The whole pieces read for a gap reach at most 63 bytes past the match
    // start, which must stay inside the text.
    const std::size_t fast_until = text_.size() >= kGapPiece ? text_.size() - kGapPiece : 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t start = starts[i];
      const std::size_t gap = start - copied;
      const char* const from = text + copied;
      if (start < fast_until) {
        // Most gaps between common letters fit one piece, so that the
        // branch below is seldom taken and seldom mispredicted.
        Pieces::Copy32(out, from);
        Pieces::Copy32(out + 32, from + 32);
        if (gap > kGapPiece) {
          if (gap > kLongGap) {
            std::memcpy(out + kGapPiece, from + kGapPiece, gap - kGapPiece);
          } else {
            for (std::size_t piece = kGapPiece; piece < gap; piece += 32) {
              Pieces::Copy32(out + piece, from + piece);
            }
          }
        }
      } else {
        std::memcpy(out, from, gap);
      }
      out += gap;
      if constexpr (kPiece == 32) {
        Pieces::Copy32(out, replacement);
      } else if constexpr (kPiece != 0) {
        std::memcpy(out, replacement, kPiece);
      } else {
        std::memcpy(out, replacement, replacement_size);
      }
      out += replacement_size;
      copied = start + pattern_size;
    }
    copied_ = copied;
    written_ = static_cast<std::size_t>(out - result_.data());
  }

  std::string_view text_;
  std::size_t pattern_size_;
  std::string_view replacement_;
  std::array<char, kPaddedReplacement> padded_replacement_{};
  std::string result_;  // holds the output up to `written_`, then room for whole pieces
  std::size_t written_ = 0;
  std::size_t copied_ = 0;           // text before this position is accounted for in the output
  std::vector<std::size_t> starts_;  // `count_` match starts, then room for a window's worth
  std::size_t count_ = 0;
};

// Every byte of `text` that equals one of `wanted` is a match on its own.
template <typename Lanes, typename Writer>
void FindBytes(std::string_view text, const WantedBytes& wanted, Writer& writer) {
  const Lanes lanes(wanted);
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t window = 0;
  for (; window + kWindow <= text.size(); window += kWindow) {
    const std::uint64_t hits = WindowMask(lanes, data + window);
    if (hits != 0) writer.AddWindow(window, hits);
  }
  for (; window < text.size(); ++window) {
    if (wanted.Has(data[window])) writer.Add(window);
  }
}

template <typename OneLane, typename SetLanes, typename Writer>
void FindAnyByte(std::string_view text, std::string_view bytes, Writer& writer) {
  const WantedBytes wanted(bytes);
  if (wanted.bytes.size() == 1) {
    FindBytes<OneLane>(text, wanted, writer);
  } else {
    FindBytes<SetLanes>(text, wanted, writer);
  }
}

// Finds the leftmost non-overlapping matches of a pattern of two bytes or
// more. Positions whose first and last bytes fit are found 64 at a time and
// checked in full; a pattern whose near misses make that checking costly
// (like "aaab" in "aaaa...") hands over to Knuth-Morris-Pratt, whose scan never
// moves backwards, so that the time stays linear in the text.
class PatternFinder {
 public:
  explicit PatternFinder(std::string_view pattern)
      : folded_(pattern.size(), '\0'), fallback_(pattern.size(), 0) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      folded_[i] = static_cast<char>(FoldCase(static_cast<unsigned char>(pattern[i])));
    }
    std::size_t length = 0;
    for (std::size_t i = 1; i < folded_.size(); ++i) {
      while (length > 0 && folded_[i] != folded_[length]) length = fallback_[length - 1];
      if (folded_[i] == folded_[length]) ++length;
      fallback_[i] = length;
    }
  }

  template <typename Lanes, typename Writer>
  void FindAll(std::string_view text, Writer& writer) const {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const std::size_t last = folded_.size() - 1;
    if (size < folded_.size()) return;
    const std::size_t candidates_end = size - last;  // one past the last possible start
    const WantedBytes first(folded_.substr(0, 1));
    const WantedBytes final(folded_.substr(last, 1));
    const Lanes first_lanes(first);
    const Lanes final_lanes(final);

    std::size_t resume = 0;   // where the next match may start
    std::size_t checked = 0;  // bytes compared to rule candidates in or out
    std::size_t window = 0;
    for (; window < candidates_end; window += kWindow) {
      std::uint64_t hits = 0;
      if (window + last + kWindow <= size) {
        hits = WindowMask(first_lanes, data + window, final_lanes, data + window + last);
      } else {
        const std::size_t end = std::min(window + kWindow, candidates_end);
        for (std::size_t position = window; position < end; ++position) {
          if (first.Has(data[position]) && final.Has(data[position + last])) {
            hits |= std::uint64_t{1} << (position - window);
          }
        }
      }
      for (; hits != 0; hits &= hits - 1) {
        const std::size_t start = window + static_cast<std::size_t>(std::countr_zero(hits));
        if (start < resume) continue;
        std::size_t i = 1;
        while (i < last && FoldCase(data[start + i]) == static_cast<unsigned char>(folded_[i])) {
          ++i;
        }
        checked += i;
        if (i >= last) {
          writer.Add(start);
          resume = start + folded_.size();
        }
      }
      if (checked > 4 * window + (std::size_t{1} << 16)) {
        FindFrom(text, std::max(resume, window + kWindow), writer);
        return;
      }
    }
  }

 private:
  // Knuth-Morris-Pratt from `position`, where no partial match is pending.
  template <typename Writer>
  void FindFrom(std::string_view text, std::size_t position, Writer& writer) const {
    const auto* data = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t matched = 0;  // pattern bytes matched just before `position`
    for (; position < text.size(); ++position) {
      const char byte = static_cast<char>(FoldCase(data[position]));
      while (matched > 0 && byte != folded_[matched]) matched = fallback_[matched - 1];
      if (byte == folded_[matched]) ++matched;
      if (matched == folded_.size()) {
        writer.Add(position + 1 - matched);
        // Starting over empty keeps matches apart.
        matched = 0;
      }
    }
  }

  std::string folded_;  // the pattern upper-cased
  // For each prefix of the pattern, the length of its longest proper prefix
  // that is also its suffix: where a partial match resumes after a mismatch.
  std::vector<std::size_t> fallback_;
};

// Replaces every match of `pattern`, or with `each_byte` every byte of it.
template <typename OneLane, typename SetLanes, typename Pieces>
std::string ReplaceUsing(std::string_view text, std::string_view pattern,
                         std::string_view replacement, bool each_byte) {
  ReplacingWriter<Pieces> writer(text, each_byte ? 1 : pattern.size(), replacement);
  if (each_byte || pattern.size() == 1) {
    FindAnyByte<OneLane, SetLanes>(text, pattern, writer);
  } else {
    PatternFinder(pattern).FindAll<OneLane>(text, writer);
  }
  return writer.Finish();
}

}  // namespace tavuno::replace_internal
