#pragma once

#include <string>
#include <string_view>

#include "blanks/replace_ignore_case.h"

namespace tavuno::replace_internal {

// Whether this build has vector instructions to replace with; without them
// the replace compares byte by byte.
#if defined(__SSE2__)
inline constexpr bool kHasVectorReplace = true;
#else
inline constexpr bool kHasVectorReplace = false;
#endif

// Replaces every match of `pattern`, or with `each_byte` every byte of it,
// with the fastest instructions that `instructions` allows and the processor
// has. Exists only where kHasVectorReplace holds.
std::string ReplaceWithVectors(std::string_view text, std::string_view pattern,
                               std::string_view replacement, bool each_byte,
                               ReplaceInstructions instructions);

}  // namespace tavuno::replace_internal
