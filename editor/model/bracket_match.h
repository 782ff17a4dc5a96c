#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "editor/model/highlight_states.h"

namespace tavuno {

// A place in the text: line and byte index within the line.
struct TextPoint {
  int line = 0;
  int index = 0;
  friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

// How far the search for a partner goes beyond the caret's line: so many
// lines away, and so many bytes of those lines in all, so that a few very
// long lines cannot hold up every caret move.
struct BracketSearchBound {
  int lines = 0;
  std::size_t bytes = 0;
};

// The bracket at the caret (the one after it, else the one before it) and
// its partner, skipping brackets in strings and comments and searching no
// further than `bound`. None when either is missing.
std::optional<std::pair<TextPoint, TextPoint>> FindBracketPair(const LineSource& line_at,
                                                               int line_count,
                                                               const StartStateSource& start_state,
                                                               TextPoint caret,
                                                               BracketSearchBound bound);

}  // namespace tavuno
