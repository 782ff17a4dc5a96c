#pragma once

#include <string>
#include <string_view>

#include "blanks/random_source.h"

namespace tavuno {

// Reseeds once, draws five digits with the bounds 10, 8, 7, 6 and 4 and
// blanks every occurrence of each. Returns the blanked text.
std::string MakeDigitBlanks(std::string_view text, RandomSource& random);

// Draws nine lower-case letters, reseeding before every draw but the fourth
// and the seventh, and blanks each letter in both cases. Returns the blanked
// text.
std::string MakeLetterBlanks(std::string_view text, RandomSource& random);

}  // namespace tavuno
