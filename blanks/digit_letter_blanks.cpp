#include "blanks/digit_letter_blanks.h"

#include <array>
#include <cstdint>

#include "blanks/blank_mark.h"
#include "blanks/replace_ignore_case.h"

namespace tavuno {

std::string MakeDigitBlanks(std::string_view text, RandomSource& random) {
  // The bounds shrink, so only the first draw can reach the digits 8 and 9.
  constexpr std::array<std::uint32_t, 5> kBounds = {10, 8, 7, 6, 4};
  std::string blanked(text);
  random.Reseed();
  for (const std::uint32_t bound : kBounds) {
    const char digit = static_cast<char>('0' + random.Draw(bound));
    blanked = ReplaceAllIgnoreCase(blanked, std::string_view(&digit, 1), kBlankMark);
  }
  return blanked;
}

std::string MakeLetterBlanks(std::string_view text, RandomSource& random) {
  // Every reseed within one clock second restarts the same sequence, so a
  // click inside one second blanks at most two different letters: the draws
  // after a reseed take its first value, the fourth and seventh its second.
  constexpr std::array<bool, 9> kReseedBefore = {true, true,  true, false, true,
                                                 true, false, true, true};
  std::string blanked(text);
  for (const bool reseed : kReseedBefore) {
    if (reseed) random.Reseed();
    const char letter = static_cast<char>('a' + random.Draw(26));
    blanked = ReplaceAllIgnoreCase(blanked, std::string_view(&letter, 1), kBlankMark);
  }
  return blanked;
}

}  // namespace tavuno
