#include "base/line_breaks.h"

#include <algorithm>
#include <cstring>

namespace tavuno {
namespace {

bool IsBreak(char c) { return c == '\r' || c == '\n'; }

// Whether the break `first` and the byte after it make one break together.
bool IsPair(LineBreakRule rule, char first, char second) {
  if (rule == LineBreakRule::kFile) return first == '\r' && second == '\n';
  return IsBreak(second) && second != first;
}

std::vector<std::string> Split(std::string_view text, LineBreakRule rule) {
  std::vector<std::string> lines;
  LineReader reader(text, rule);
  for (std::string_view line; reader.Next(line);) lines.emplace_back(line);
  return lines;
}

}  // namespace

LineReader::LineReader(std::string_view text, LineBreakRule rule)
    : rest_(text), rule_(rule), has_cr_(text.find('\r') != std::string_view::npos) {}

bool LineReader::Next(std::string_view& line) {
  if (rest_.empty()) return false;
  std::size_t end = 0;
  if (has_cr_) {
    while (end < rest_.size() && !IsBreak(rest_[end])) ++end;
  } else {
    const void* lf = std::memchr(rest_.data(), '\n', rest_.size());
    end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - rest_.data()) : rest_.size();
  }
  line = rest_.substr(0, end);
  std::size_t next = end + 1;
  if (next < rest_.size() && IsPair(rule_, rest_[end], rest_[next])) ++next;
  rest_.remove_prefix(std::min(next, rest_.size()));
  return true;
}

std::vector<std::string> SplitEditorText(std::string_view text) {
  return Split(text, LineBreakRule::kEditor);
}

std::vector<std::string> SplitFileText(std::string_view text) {
  return Split(text, LineBreakRule::kFile);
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
