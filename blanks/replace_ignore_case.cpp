/*
 * Chooses, for each call, between vector registers and plain byte comparison for the same replace.
 * Both public functions return the text unchanged when there is nothing to look for, and otherwise
 * go through Replace, which calls ReplaceWithVectors or instantiates ReplaceUsing with ByteLanes.
 * The scans there call WindowMask to learn which positions of a window fit.
 */
#include "blanks/replace_ignore_case.h"

#include <cstdint>

#include "blanks/replace_ignore_case_scan.h"
#include "blanks/replace_ignore_case_simd.h"

namespace tavuno {
namespace {

using replace_internal::kWindow;
using replace_internal::WantedBytes;

// Without vector instructions the bytes of a window are compared one by one.
class ByteLanes {
 public:
  explicit ByteLanes(const WantedBytes& wanted) : wanted_(wanted) {}
  bool Has(unsigned char byte) const { return wanted_.Has(byte); }

 private:
  // Held by reference, so the WantedBytes must outlive the lanes.
  const WantedBytes& wanted_;
};

std::uint64_t WindowMask(const ByteLanes& lanes, const unsigned char* bytes) {
  std::uint64_t hits = 0;
  for (std::size_t i = 0; i < kWindow; ++i) {
    // Bit i stands for bytes[i], so hits at 0 and 3 give 9; the one must be 64 bits wide for
    // shifts up to 63.
    if (lanes.Has(bytes[i])) hits |= std::uint64_t{1} << i;
  }
  return hits;
}

// Bit i is set only if both bytes[i] and other[i] fit, so each pointer needs 64 readable bytes.
std::uint64_t WindowMask(const ByteLanes& lanes, const unsigned char* bytes,
                         const ByteLanes& other_lanes, const unsigned char* other) {
  std::uint64_t hits = 0;
  for (std::size_t i = 0; i < kWindow; ++i) {
    if (lanes.Has(bytes[i]) && other_lanes.Has(other[i])) hits |= std::uint64_t{1} << i;
  }
  return hits;
}

std::string Replace(std::string_view text, std::string_view pattern, std::string_view replacement,
                    bool each_byte, ReplaceInstructions instructions) {
  if constexpr (replace_internal::kHasVectorReplace) {
    if (instructions != ReplaceInstructions::kScalar) {
      return replace_internal::ReplaceWithVectors(text, pattern, replacement, each_byte,
                                                  instructions);
    }
  }
  return replace_internal::ReplaceUsing<ByteLanes, ByteLanes, replace_internal::PlainPieces>(
      text, pattern, replacement, each_byte);
}

}  // namespace

std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view pattern,
                                 std::string_view replacement, ReplaceInstructions instructions) {
  // PatternFinder takes the pattern's size minus one as its last index, which would wrap around
  // for an empty pattern.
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
