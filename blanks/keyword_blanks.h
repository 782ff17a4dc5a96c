#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "blanks/random_source.h"

namespace tavuno {

// Reseeds once, draws one entry of `keywords` (a repeated entry weighs more)
// and replaces every occurrence of it, in either case and also inside longer
// words, by one blank mark per character. Returns the blanked text.
std::string MakeKeywordBlanks(std::string_view text, RandomSource& random,
                              const std::vector<std::string>& keywords);

// The keyword list of the window's design, in its order, repeats included.
const std::vector<std::string>& DesignKeywords();

}  // namespace tavuno
