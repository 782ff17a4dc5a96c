#include "blanks/replace_ignore_case.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// On x86-64 the wider AVX2 instructions are used when a check at run time
// finds them; other processors run the same code built for the baseline.
#if defined(__x86_64__) && defined(__GNUC__)
#define TAVUNO_REPLACE_WITH_AVX2 1
#include <immintrin.h>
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

#if defined(__SSE2__)
// Marks with 0xFF the lanes of 16 bytes that hold one of the wanted bytes.
class WantedLanes {
 public:
  explicit WantedLanes(const WantedBytes& wanted) {
    for (std::size_t i = 0; i < wanted.bytes.size(); ++i) {
      (wanted.case_bits[i] != 0 ? letters_ : others_)
          .push_back(Lane{_mm_set1_epi8(static_cast<char>(wanted.bytes[i]))});
    }
  }

  __m128i Find(const unsigned char* bytes) const {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i found = _mm_setzero_si128();
    if (!letters_.empty()) {
      const __m128i folded = _mm_or_si128(loaded, _mm_set1_epi8(0x20));
      for (const Lane& letter : letters_) {
        found = _mm_or_si128(found, _mm_cmpeq_epi8(folded, letter.bytes));
      }
    }
    for (const Lane& other : others_) {
      found = _mm_or_si128(found, _mm_cmpeq_epi8(loaded, other.bytes));
    }
    return found;
  }

 private:
  // A wrapper, since vector attributes are lost on a template argument.
  struct Lane {
    __m128i bytes;
  };
  std::vector<Lane> letters_;
  std::vector<Lane> others_;
};

// Looks for one byte, the usual case, without the loops of WantedLanes.
class OneWantedLane {
 public:
  explicit OneWantedLane(const WantedBytes& wanted)
      : case_bit_(_mm_set1_epi8(static_cast<char>(wanted.case_bits[0]))),
        wanted_(_mm_set1_epi8(static_cast<char>(wanted.bytes[0]))) {}

  __m128i Find(const unsigned char* bytes) const {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return _mm_cmpeq_epi8(_mm_or_si128(loaded, case_bit_), wanted_);
  }

 private:
  __m128i case_bit_;
  __m128i wanted_;
};

inline std::uint64_t LaneMask(__m128i lanes) {
  return static_cast<unsigned>(_mm_movemask_epi8(lanes));
}

// Bit i is set when the byte at `bytes` + i is wanted; all 64 bytes must be
// readable. Most windows of most texts hold no match, so they are told apart
// with one test before the bits are gathered.
template <typename Lanes>
std::uint64_t WindowMask(const Lanes& lanes, const unsigned char* bytes) {
  const __m128i a = lanes.Find(bytes);
  const __m128i b = lanes.Find(bytes + 16);
  const __m128i c = lanes.Find(bytes + 32);
  const __m128i d = lanes.Find(bytes + 48);
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
  return LaneMask(a) | LaneMask(b) << 16 | LaneMask(c) << 32 | LaneMask(d) << 48;
}

// The same for two sets of lanes that must both hold, at `bytes` + i and at
// `other` + i.
template <typename Lanes>
std::uint64_t WindowMask(const Lanes& lanes, const unsigned char* bytes, const Lanes& other_lanes,
                         const unsigned char* other) {
  const __m128i a = _mm_and_si128(lanes.Find(bytes), other_lanes.Find(other));
  const __m128i b = _mm_and_si128(lanes.Find(bytes + 16), other_lanes.Find(other + 16));
  const __m128i c = _mm_and_si128(lanes.Find(bytes + 32), other_lanes.Find(other + 32));
  const __m128i d = _mm_and_si128(lanes.Find(bytes + 48), other_lanes.Find(other + 48));
  if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
  return LaneMask(a) | LaneMask(b) << 16 | LaneMask(c) << 32 | LaneMask(d) << 48;
}
#else
// Without vector instructions the bytes are compared one by one.
class WantedLanes {
 public:
  explicit WantedLanes(const WantedBytes& wanted) : wanted_(wanted) {}
  bool Has(unsigned char byte) const { return wanted_.Has(byte); }

 private:
  const WantedBytes& wanted_;
};
using OneWantedLane = WantedLanes;

template <typename Lanes>
std::uint64_t WindowMask(const Lanes& lanes, const unsigned char* bytes) {
  std::uint64_t hits = 0;
  for (std::size_t i = 0; i < kWindow; ++i) {
    if (lanes.Has(bytes[i])) hits |= std::uint64_t{1} << i;
  }
  return hits;
}

template <typename Lanes>
std::uint64_t WindowMask(const Lanes& lanes, const unsigned char* bytes, const Lanes& other_lanes,
                         const unsigned char* other) {
  std::uint64_t hits = 0;
  for (std::size_t i = 0; i < kWindow; ++i) {
    if (lanes.Has(bytes[i]) && other_lanes.Has(other[i])) hits |= std::uint64_t{1} << i;
  }
  return hits;
}
#endif

#if defined(TAVUNO_REPLACE_WITH_AVX2)
// The same as WantedLanes, 32 bytes at a time.
class Avx2WantedLanes {
 public:
  explicit Avx2WantedLanes(const WantedBytes& wanted) {
    for (std::size_t i = 0; i < wanted.bytes.size(); ++i) {
      Lane lane;
      lane.fill(wanted.bytes[i]);
      (wanted.case_bits[i] != 0 ? letters_ : others_).push_back(lane);
    }
  }

  [[gnu::target("avx2")]] __m256i Find(const unsigned char* bytes) const {
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    __m256i found = _mm256_setzero_si256();
    if (!letters_.empty()) {
      const __m256i folded = _mm256_or_si256(loaded, _mm256_set1_epi8(0x20));
      for (const Lane& letter : letters_) {
        found = _mm256_or_si256(found, _mm256_cmpeq_epi8(folded, Load(letter)));
      }
    }
    for (const Lane& other : others_) {
      found = _mm256_or_si256(found, _mm256_cmpeq_epi8(loaded, Load(other)));
    }
    return found;
  }

 private:
  // Kept as plain bytes: a vector's allocation need not meet the alignment
  // of a 32-byte register.
  using Lane = std::array<unsigned char, 32>;

  [[gnu::target("avx2")]] static __m256i Load(const Lane& lane) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane.data()));
  }

  std::vector<Lane> letters_;
  std::vector<Lane> others_;
};

// The same as OneWantedLane, 32 bytes at a time.
class Avx2OneWantedLane {
 public:
  [[gnu::target("avx2")]] explicit Avx2OneWantedLane(const WantedBytes& wanted)
      : case_bit_(_mm256_set1_epi8(static_cast<char>(wanted.case_bits[0]))),
        wanted_(_mm256_set1_epi8(static_cast<char>(wanted.bytes[0]))) {}

  [[gnu::target("avx2")]] __m256i Find(const unsigned char* bytes) const {
    const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    return _mm256_cmpeq_epi8(_mm256_or_si256(loaded, case_bit_), wanted_);
  }

 private:
  __m256i case_bit_;
  __m256i wanted_;
};

[[gnu::target("avx2")]] inline std::uint64_t LaneMask(__m256i lanes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}

template <typename Lanes>
[[gnu::target("avx2")]] std::uint64_t Avx2WindowMask(const Lanes& lanes,
                                                     const unsigned char* bytes) {
  const __m256i low = lanes.Find(bytes);
  const __m256i high = lanes.Find(bytes + 32);
  if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) return 0;
  return LaneMask(low) | LaneMask(high) << 32;
}

template <typename Lanes>
[[gnu::target("avx2")]] std::uint64_t Avx2WindowMask(const Lanes& lanes, const unsigned char* bytes,
                                                     const Lanes& other_lanes,
                                                     const unsigned char* other) {
  const __m256i low = _mm256_and_si256(lanes.Find(bytes), other_lanes.Find(other));
  const __m256i high = _mm256_and_si256(lanes.Find(bytes + 32), other_lanes.Find(other + 32));
  if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) return 0;
  return LaneMask(low) | LaneMask(high) << 32;
}

[[gnu::target("avx2")]] inline std::uint64_t WindowMask(const Avx2OneWantedLane& lanes,
                                                        const unsigned char* bytes) {
  return Avx2WindowMask(lanes, bytes);
}

[[gnu::target("avx2")]] inline std::uint64_t WindowMask(const Avx2WantedLanes& lanes,
                                                        const unsigned char* bytes) {
  return Avx2WindowMask(lanes, bytes);
}

[[gnu::target("avx2")]] inline std::uint64_t WindowMask(const Avx2OneWantedLane& lanes,
                                                        const unsigned char* bytes,
                                                        const Avx2OneWantedLane& other_lanes,
                                                        const unsigned char* other) {
  return Avx2WindowMask(lanes, bytes, other_lanes, other);
}
#endif

// Copies 32 bytes; the AVX2 form moves them in one register, where memcpy
// would take two.
struct PlainPieces {
  static void Copy32(char* to, const char* from) { std::memcpy(to, from, 32); }
};

#if defined(TAVUNO_REPLACE_WITH_AVX2)
struct Avx2Pieces {
  [[gnu::target("avx2")]] static void Copy32(char* to, const char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
};
#endif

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

#if defined(TAVUNO_REPLACE_WITH_AVX2)
// A replacement of three bytes for single bytes, such as the blank mark for
// a letter, is written without a step per match: each eight bytes of text
// are spread into their output by one byte shuffle, whose control a table
// gives for each of the 256 ways matches can fall among them. The shuffled
// register holds the eight text bytes in lanes 0-7 and the replacement in
// lanes 8-10.
constexpr std::size_t kExpandedReplacement = 3;
constexpr std::size_t kChunk = 8;

struct ChunkExpansions {
  // Up to 24 output bytes, padded to a 32-byte register with 0x80, which
  // shuffles in a zero that the next chunk overwrites.
  alignas(32) std::array<std::array<unsigned char, 32>, 256> controls{};
  std::array<unsigned char, 256> sizes{};  // output bytes of each chunk
};

constexpr ChunkExpansions MakeChunkExpansions() {
  ChunkExpansions expansions;
  for (std::size_t hits = 0; hits < 256; ++hits) {
    std::array<unsigned char, 32>& control = expansions.controls[hits];
    control.fill(0x80);
    std::size_t size = 0;
    for (std::size_t byte = 0; byte < kChunk; ++byte) {
      if ((hits >> byte & 1) == 0) {
        control[size++] = static_cast<unsigned char>(byte);
        continue;
      }
      for (std::size_t lane = kChunk; lane < kChunk + kExpandedReplacement; ++lane) {
        control[size++] = static_cast<unsigned char>(lane);
      }
    }
    expansions.sizes[hits] = static_cast<unsigned char>(size);
  }
  return expansions;
}

constexpr ChunkExpansions kChunkExpansions = MakeChunkExpansions();

// Each expander writes the output of a 64-byte window, given which of its
// bytes match, at `out` and returns the end of it; its whole registers may
// write up to 32 bytes past that end.
class Ssse3Expander {
 public:
  [[gnu::target("ssse3")]] explicit Ssse3Expander(std::string_view replacement)
      : replacement_(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, replacement[0], replacement[1],
                                   replacement[2], 0, 0, 0, 0, 0)) {}

  [[gnu::target("ssse3")]] char* Window(char* out, const unsigned char* bytes,
                                        std::uint64_t hits) const {
    if (hits == 0) {
      std::memcpy(out, bytes, kWindow);
      return out + kWindow;
    }
#pragma GCC unroll 8
    for (std::size_t chunk = 0; chunk < kWindow; chunk += kChunk) {
      const std::size_t chunk_hits = hits >> chunk & 0xFF;
      const __m128i text_and_replacement = _mm_or_si128(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + chunk)), replacement_);
      const auto* control =
          reinterpret_cast<const __m128i*>(kChunkExpansions.controls[chunk_hits].data());
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                       _mm_shuffle_epi8(text_and_replacement, _mm_load_si128(control)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                       _mm_shuffle_epi8(text_and_replacement, _mm_load_si128(control + 1)));
      out += kChunkExpansions.sizes[chunk_hits];
    }
    return out;
  }

 private:
  __m128i replacement_;  // in lanes 8-10, the rest zero
};

// The same with one 32-byte shuffle, which works on each 16-byte half
// apart, so that both halves hold the text bytes and the replacement.
class Avx2Expander {
 public:
  [[gnu::target("avx2")]] explicit Avx2Expander(std::string_view replacement)
      : replacement_(_mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, replacement[0], replacement[1],
                                      replacement[2], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      replacement[0], replacement[1], replacement[2], 0, 0, 0, 0,
                                      0)) {}

  [[gnu::target("avx2,popcnt")]] char* Window(char* out, const unsigned char* bytes,
                                              std::uint64_t hits) const {
    if (hits == 0) {
      Avx2Pieces::Copy32(out, reinterpret_cast<const char*>(bytes));
      Avx2Pieces::Copy32(out + 32, reinterpret_cast<const char*>(bytes) + 32);
      return out + kWindow;
    }
#pragma GCC unroll 8
    for (std::size_t chunk = 0; chunk < kWindow; chunk += kChunk) {
      const std::size_t chunk_hits = hits >> chunk & 0xFF;
      std::uint64_t eight_bytes;
      std::memcpy(&eight_bytes, bytes + chunk, sizeof eight_bytes);
      // Dwords 2-3 and 6-7 take the replacement, the others the text.
      const __m256i text_and_replacement = _mm256_blend_epi32(
          _mm256_set1_epi64x(static_cast<long long>(eight_bytes)), replacement_, 0xCC);
      const __m256i control = _mm256_load_si256(
          reinterpret_cast<const __m256i*>(kChunkExpansions.controls[chunk_hits].data()));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_shuffle_epi8(text_and_replacement, control));
      out +=
          kChunk + (kExpandedReplacement - 1) *
                       static_cast<std::size_t>(std::popcount(static_cast<unsigned>(chunk_hits)));
    }
    return out;
  }

 private:
  __m256i replacement_;  // in lanes 8-10 of each half, the rest zero
};

// Finds the wanted bytes a block of windows at a time and counts them first,
// so that the output grows by just what the block needs and is zero-filled
// just before the block is written, while that stretch is in the cache.
template <typename Lanes, typename Expander>
std::string ExpandBytes(std::string_view text, const WantedBytes& wanted,
                        const Expander& expander) {
  constexpr std::size_t kBlockWindows = 64;
  constexpr std::size_t kSlack = 32;
  constexpr std::size_t kGrowth = kExpandedReplacement - 1;
  const Lanes lanes(wanted);
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t windows_end = text.size() - text.size() % kWindow;
  std::string result;
  result.reserve(text.size() + text.size() / 4 + kSlack);
  auto grow_to = [&result](std::size_t size) {
    if (size > result.size()) result.resize(size);
  };
  std::array<std::uint64_t, kBlockWindows> hits;
  std::size_t written = 0;
  for (std::size_t block = 0; block < windows_end; block += kBlockWindows * kWindow) {
    const std::size_t windows = std::min(kBlockWindows, (windows_end - block) / kWindow);
    std::size_t matches = 0;
    for (std::size_t i = 0; i < windows; ++i) {
      hits[i] = WindowMask(lanes, data + block + i * kWindow);
      matches += CountBits(hits[i]);
    }
    grow_to(written + windows * kWindow + matches * kGrowth + kSlack);
    char* out = result.data() + written;
    for (std::size_t i = 0; i < windows; ++i) {
      out = expander.Window(out, data + block + i * kWindow, hits[i]);
    }
    written = static_cast<std::size_t>(out - result.data());
  }
  // The last bytes, fewer than a window, are expanded from a padded copy
  // whose padding is never taken for a match.
  const std::size_t rest = text.size() - windows_end;
  if (rest != 0) {
    std::array<unsigned char, kWindow> padded{};
    std::memcpy(padded.data(), data + windows_end, rest);
    std::uint64_t tail_hits = 0;
    for (std::size_t i = 0; i < rest; ++i) {
      if (wanted.Has(padded[i])) tail_hits |= std::uint64_t{1} << i;
    }
    const std::size_t tail_size = rest + CountBits(tail_hits) * kGrowth;
    grow_to(written + kWindow + CountBits(tail_hits) * kGrowth + kSlack);
    expander.Window(result.data() + written, padded.data(), tail_hits);
    written += tail_size;
  }
  result.resize(written);
  return result;
}

template <typename OneLane, typename SetLanes, typename Expander>
std::string ExpandAnyByte(std::string_view text, std::string_view bytes, const Expander& expander) {
  const WantedBytes wanted(bytes);
  if (wanted.bytes.size() == 1) return ExpandBytes<OneLane>(text, wanted, expander);
  return ExpandBytes<SetLanes>(text, wanted, expander);
}

bool ExpandsBytes(std::string_view pattern, std::string_view replacement, bool each_byte) {
  return replacement.size() == kExpandedReplacement && (each_byte || pattern.size() == 1);
}
#endif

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

#if defined(TAVUNO_REPLACE_WITH_AVX2)
// Everything called here is built into this one function, and so for AVX2.
[[gnu::target("avx2,bmi,popcnt"), gnu::flatten]] std::string ReplaceWithAvx2(
    std::string_view text, std::string_view pattern, std::string_view replacement, bool each_byte) {
  if (ExpandsBytes(pattern, replacement, each_byte)) {
    return ExpandAnyByte<Avx2OneWantedLane, Avx2WantedLanes>(text, pattern,
                                                             Avx2Expander(replacement));
  }
  return ReplaceUsing<Avx2OneWantedLane, Avx2WantedLanes, Avx2Pieces>(text, pattern, replacement,
                                                                      each_byte);
}

[[gnu::target("ssse3"), gnu::flatten]] std::string ExpandWithSsse3(std::string_view text,
                                                                   std::string_view bytes,
                                                                   std::string_view replacement) {
  return ExpandAnyByte<OneWantedLane, WantedLanes>(text, bytes, Ssse3Expander(replacement));
}
#endif

std::string Replace(std::string_view text, std::string_view pattern, std::string_view replacement,
                    bool each_byte, ReplaceInstructions instructions) {
#if defined(TAVUNO_REPLACE_WITH_AVX2)
  if (instructions == ReplaceInstructions::kFastest && __builtin_cpu_supports("avx2") &&
      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt")) {
    return ReplaceWithAvx2(text, pattern, replacement, each_byte);
  }
  if (instructions != ReplaceInstructions::kBaseline && __builtin_cpu_supports("ssse3") &&
      ExpandsBytes(pattern, replacement, each_byte)) {
    return ExpandWithSsse3(text, pattern, replacement);
  }
#else
  static_cast<void>(instructions);
#endif
  return ReplaceUsing<OneWantedLane, WantedLanes, PlainPieces>(text, pattern, replacement,
                                                               each_byte);
}

}  // namespace

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement, ReplaceInstructions instructions) {
  if (pattern.empty()) return std::string(text);
  return Replace(text, pattern, replacement, false, instructions);
}

std::string ReplaceEachByteIgnoreCase(std::string_view text, std::string_view bytes,
                                      std::string_view replacement,
                                      ReplaceInstructions instructions) {
  if (bytes.empty()) return std::string(text);
  return Replace(text, bytes, replacement, true, instructions);
}

}  // namespace tavuno
