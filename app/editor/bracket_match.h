#pragma once

#include <optional>
#include <utility>

#include "app/editor/highlight_states.h"

namespace tavuno {

// A place in the text: line and byte index within the line.
struct TextPoint {
  int line = 0;
  int index = 0;
  friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

using StartStateSource = std::function<PythonLexState(int line)>;

// The bracket at the caret (the one after it, else the one before it) and
// its partner, skipping brackets in strings and comments and searching no
// more than `max_lines` lines away. None when either is missing.
std::optional<std::pair<TextPoint, TextPoint>> FindBracketPair(const LineSource& line_at,
                                                               int line_count,
                                                               const StartStateSource& start_state,
                                                               TextPoint caret, int max_lines);

}  // namespace tavuno
