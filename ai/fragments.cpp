#include "ai/fragments.h"

#include "base/line_trim.h"

namespace tavuno {
namespace {

// Blank lines go, except one that directly follows a deleted blank line.
std::vector<std::string> DropBlankLinesSkippingSuccessors(std::vector<std::string> lines) {
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  std::size_t next = 0;
  while (next < lines.size()) {
    if (IsBlankLine(lines[next])) {
      if (next + 1 < lines.size()) kept.push_back(std::move(lines[next + 1]));
      next += 2;
    } else {
      kept.push_back(std::move(lines[next]));
      next += 1;
    }
  }
  return kept;
}

}  // namespace

std::string ExtractContent(std::string_view line, std::string current) {
  const std::size_t start = line.find(kFragmentStartMarker);
  if (start == std::string_view::npos) return current;
  const std::size_t fragment = start + kFragmentStartMarker.size();
  const std::size_t end = line.find(kFragmentEndMarker);
  if (end == std::string_view::npos || end <= fragment) return {};
  return std::string(line.substr(fragment, end - fragment));
}

CollectedFragments CollectFragments(std::vector<std::string> response_lines) {
  std::vector<std::string> lines = DropBlankLinesSkippingSuccessors(std::move(response_lines));

  CollectedFragments result;
  result.fragment_lines.reserve(lines.size() + 1);
  result.fragment_lines.emplace_back(kStringFence);
  result.response_lines.reserve(lines.size());

  const std::size_t steps = lines.size();
  std::size_t next = 0;
  for (std::size_t step = 0; step < steps; ++step) {
    if (next >= lines.size()) {
      result.fragment_lines.emplace_back();
      continue;
    }
    std::string_view trimmed = TrimLine(lines[next]);
    if (trimmed.empty()) {
      // The blank line is deleted; the one that moves up is extracted with
      // an empty text and stays in the buffer, and the step after it looks
      // at the line after that.
      if (next + 1 < lines.size()) {
        result.fragment_lines.push_back(ExtractContent(lines[next + 1], {}));
        result.response_lines.push_back(std::move(lines[next + 1]));
      } else {
        result.fragment_lines.emplace_back();
      }
      next += 2;
    } else {
      result.fragment_lines.push_back(ExtractContent(lines[next], std::string(trimmed)));
      result.response_lines.push_back(std::move(lines[next]));
      next += 1;
    }
  }
  return result;
}

}  // namespace tavuno
