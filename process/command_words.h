#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavuno {

// Cuts a command line into words: runs of space, TAB, CR or LF separate
// words; a single or double quote opens a stretch that the same quote closes,
// inside which white space does not separate. Quotes stay in the word, except
// that a word that begins and ends with the same quote loses that outer pair.
// Empty words are dropped.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace tavuno
