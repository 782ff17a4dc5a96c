#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavuno {

// A foldable block: the header line stays visible, lines first_body ..
// last_body hide.
struct FoldRange {
  int header = 0;
  int last_body = 0;
  friend bool operator==(const FoldRange&, const FoldRange&) = default;
};

// True when line `index` lies inside a multi-line string; such a line's
// indentation is text, not code structure. May be empty.
using InsideString = std::function<bool(int index)>;

// The block that line `header` opens: the following lines that are indented
// deeper than it, up to the last non-blank one. Blank lines and lines inside
// strings do not end a block. None when the next code line is not deeper.
std::optional<FoldRange> FoldAt(const std::vector<std::string>& lines, int header,
                                const InsideString& inside_string = {});

// True when line `header` opens a block: its next code line is deeper. Looks
// no further than that line, so it is cheap enough for every drawn line.
bool OpensBlock(const std::vector<std::string>& lines, int header,
                const InsideString& inside_string = {});

// Every foldable block, nested ones included, in order of their headers.
std::vector<FoldRange> FindFoldRanges(const std::vector<std::string>& lines,
                                      const InsideString& inside_string = {});

// The width of a line's leading white space, tabs to multiples of 8, or none
// for a blank line.
std::optional<int> IndentWidth(const std::string& line);

}  // namespace tavuno
