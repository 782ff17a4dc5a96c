#pragma once

#include <string_view>

namespace tavuno {

// The mark that stands in a blanked place: U+25A1 in UTF-8.
inline constexpr std::string_view kBlankMark = "\xE2\x96\xA1";

}  // namespace tavuno
