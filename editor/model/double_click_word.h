#pragma once

#include <string_view>

namespace tavuno {

// A stretch of a line, in bytes: [start, end).
struct ByteSpan {
  int start = 0;
  int end = 0;
  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// What a double-click on the character at byte `index` of `line` selects,
// so that typing replaces only what the pupil meant: the run of blanks the
// character stands in, or the Python name or number (a name may hold
// letters of any script, a number its decimal point and exponent), or a run
// of spaces; any other character alone. Brackets, commas, quotes and dots
// between names always end a selection. An `index` at the line's end stands
// for the character before it.
ByteSpan DoubleClickSelection(std::string_view line, int index);

}  // namespace tavuno
