#include "base/line_breaks.h"

namespace tavuno {
namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

template <typename PairsWith>
std::vector<std::string> Split(std::string_view text, PairsWith pairs_with) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsBreak(text[i])) {
      ++i;
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    if (i + 1 < text.size() && pairs_with(text[i], text[i + 1])) ++i;
    start = ++i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace

std::vector<std::string> SplitEditorText(std::string_view text) {
  return Split(text, [](char first, char second) { return IsBreak(second) && second != first; });
}

std::vector<std::string> SplitFileText(std::string_view text) {
  return Split(text, [](char first, char second) { return first == '\r' && second == '\n'; });
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 1;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace tavuno
