#pragma once

#include <string_view>

namespace tavuno {

// The mark that stands in a blanked place: U+25A1 in UTF-8.
inline constexpr std::string_view kBlankMark = "\xE2\x96\xA1";

inline int CountBlankMarks(std::string_view text) {
  int count = 0;
  for (std::size_t at = text.find(kBlankMark); at != text.npos;
       at = text.find(kBlankMark, at + kBlankMark.size()))
    ++count;
  return count;
}

}  // namespace tavuno
