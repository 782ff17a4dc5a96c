/*
 * Derives foldable blocks from indentation, without parsing Python. IndentWidth measures a line;
 * FoldAt scans on from a header to the first code line that is no deeper, and FindFoldRanges tries
 * FoldAt on each line in turn. OpensBlock answers only whether a block starts, so its scan can
 * stop early.
 */
#include "editor/model/fold_ranges.h"

namespace tavuno {

std::optional<int> IndentWidth(const std::string& line) {
  int width = 0;
  for (char c : line) {
    if (c == ' ') {
      ++width;
    } else if (c == '\t') {
      // Goes to the next tab stop, even from a stop itself: width 3 becomes 8 and width 8 becomes
      // 16.
      width = (width / 8 + 1) * 8;
    } else if (c == '\f' || c == '\r') {
      continue;
    } else {
      return width;
    }
  }
  return std::nullopt;
}

std::optional<FoldRange> FoldAt(const std::vector<std::string>& lines, int header,
                                const InsideString& inside_string) {
  const int count = static_cast<int>(lines.size());
  if (header < 0 || header >= count) return std::nullopt;
  if (inside_string && inside_string(header)) return std::nullopt;
  std::optional<int> own = IndentWidth(lines[static_cast<std::size_t>(header)]);
  if (!own) return std::nullopt;
  int last_body = -1;
  for (int i = header + 1; i < count; ++i) {
    if (inside_string && inside_string(i)) {
      if (last_body < 0) return std::nullopt;
      last_body = i;
      continue;
    }
    std::optional<int> indent = IndentWidth(lines[static_cast<std::size_t>(i)]);
    // Passes a blank line without moving last_body, so blanks within the block are hidden but
    // trailing ones stay visible. Indents 0, 4, blank, 4, blank, 0 from header 0 give last_body 3.
    if (!indent) continue;
    if (*indent <= *own) break;
    last_body = i;
  }
  if (last_body < 0) return std::nullopt;
  return FoldRange{header, last_body};
}

bool OpensBlock(const std::vector<std::string>& lines, int header,
                const InsideString& inside_string) {
  const int count = static_cast<int>(lines.size());
  if (header < 0 || header >= count) return false;
  if (inside_string && inside_string(header)) return false;
  std::optional<int> own = IndentWidth(lines[static_cast<std::size_t>(header)]);
  if (!own) return false;
  for (int i = header + 1; i < count; ++i) {
    if (inside_string && inside_string(i)) return true;
    if (std::optional<int> indent = IndentWidth(lines[static_cast<std::size_t>(i)])) {
      return *indent > *own;
    }
  }
  return false;
}

std::vector<FoldRange> FindFoldRanges(const std::vector<std::string>& lines,
                                      const InsideString& inside_string) {
  std::vector<FoldRange> ranges;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    // A line in nested blocks is read again for each enclosing header, so deep nesting costs time.
    if (auto range = FoldAt(lines, i, inside_string)) ranges.push_back(*range);
  }
  return ranges;
}

}  // namespace tavuno
