// The case-blind replace with vector instructions: SSE2, which every x86-64
// processor has, and SSSE3 and AVX2 where a check at run time finds them.

#include "blanks/replace_ignore_case_simd.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include "blanks/replace_ignore_case_scan.h"

// On x86-64 the wider AVX2 instructions are used when a check at run time
// finds them; other processors run the same code built for the baseline.
#if defined(__x86_64__) && defined(__GNUC__)
#define TAVUNO_REPLACE_WITH_AVX2 1
#include <immintrin.h>
#endif

namespace tavuno::replace_internal {
namespace {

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

#if defined(TAVUNO_REPLACE_WITH_AVX2)
struct Avx2Pieces {
  [[gnu::target("avx2")]] static void Copy32(char* to, const char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
};
#endif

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

}  // namespace

std::string ReplaceWithVectors(std::string_view text, std::string_view pattern,
                               std::string_view replacement, bool each_byte,
                               ReplaceInstructions instructions) {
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

}  // namespace tavuno::replace_internal

#endif
