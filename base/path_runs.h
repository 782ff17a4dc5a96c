#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace tavuno {

// The byte ranges [begin, end) of the file paths in a message: runs that
// start with "/" or "~/" at the start of the text or after white space, and
// end before white space or Chinese punctuation. A path broken across two
// lines of a message box reads as two words, and a pupil who types it in
// types it wrong.
std::vector<std::pair<std::size_t, std::size_t>> PathRuns(std::string_view text);

}  // namespace tavuno
