#include "blanks/digit_letter_blanks.h"

#include <array>
#include <cstdint>

#include "base/blank_mark.h"
#include "blanks/replace_ignore_case.h"

namespace tavuno {

// The draws do not depend on the text, so they are all made first and the
// drawn characters blanked in one pass: the blank mark holds no ASCII byte,
// so no replacement can create or hide a later one's match, and one pass
// gives what one replacement after the other would.

std::string MakeDigitBlanks(std::string_view text, RandomSource& random) {
  // The bounds shrink, so only the first draw can reach the digits 8 and 9.
  constexpr std::array<std::uint32_t, 5> kBounds = {10, 8, 7, 6, 4};
  std::string digits;
  random.Reseed();
  for (const std::uint32_t bound : kBounds) {
    digits += static_cast<char>('0' + random.Draw(bound));
  }
  return ReplaceEachByteIgnoreCase(text, digits, kBlankMark);
}

std::string MakeLetterBlanks(std::string_view text, RandomSource& random) {
  // Every reseed within one clock second restarts the same sequence, so a
  // click inside one second blanks at most two different letters: the draws
  // after a reseed take its first value, the fourth and seventh its second.
  constexpr std::array<bool, 9> kReseedBefore = {true, true,  true, false, true,
                                                 true, false, true, true};
  std::string letters;
  for (const bool reseed : kReseedBefore) {
    if (reseed) random.Reseed();
    letters += static_cast<char>('a' + random.Draw(26));
  }
  return ReplaceEachByteIgnoreCase(text, letters, kBlankMark);
}

}  // namespace tavuno
