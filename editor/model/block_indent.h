#pragma once

#include <string>
#include <vector>

namespace tavuno {

// How far block indent moves lines, in blanks.
inline constexpr int kBlockIndentWidth = 4;

// The lines moved right by `width` blanks; blank lines stay empty.
std::vector<std::string> IndentLines(const std::vector<std::string>& lines, int width);

// Lines moved left by up to `width` columns of leading blanks, a leading tab
// counting as a full step; a line with less white space loses what it has.
std::vector<std::string> UnindentLines(const std::vector<std::string>& lines, int width);

}  // namespace tavuno
