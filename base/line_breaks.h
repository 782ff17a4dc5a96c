#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// The two ways text is cut into lines. Neither makes an extra empty line for
// a break at the very end, and the empty text gives no lines.

// Set text of an editor: every CR or LF ends a line, and a CR LF or LF CR pair
// counts as one break (two equal bytes count as two).
std::vector<std::string> SplitEditorText(std::string_view text);

// Files and the line buffers: a line ends at LF, CR LF or a lone CR.
std::vector<std::string> SplitFileText(std::string_view text);

// Every line followed by one LF, the last one included.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace tavuno
