/*
 * Finds the runs a reference program asks for in its comments. TestInputRuns decodes the bytes
 * once and walks the text line by line; InputLineValues recognises an input line and SplitValues
 * cuts it into answers. Lines and values are views into that one decoded string, which has to
 * outlive the loop; only the answers are copies.
 */
#include "check/test_inputs.h"

#include <array>

#include "check/source_text.h"

namespace tavuno {
namespace {

constexpr std::string_view kMarker = "测试输入";
constexpr std::array<std::string_view, 2> kColons = {":", "："};
constexpr std::array<std::string_view, 2> kCommas = {",", "，"};
// Pupils type the ideographic space with the input method switched on.
constexpr std::array<std::string_view, 4> kSpaces = {" ", "\t", "\r", "　"};

bool ConsumePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

std::string_view TrimSpaces(std::string_view text) {
  // Repeats until a whole pass removes nothing, since different spaces may be mixed in any order.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view space : kSpaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}

// The values after the colon, or false when the line is no input line.
bool InputLineValues(std::string_view line, std::string_view& values) {
  line = TrimSpaces(line);
  if (!ConsumePrefix(line, "#")) return false;
  line = TrimSpaces(line);
  if (!ConsumePrefix(line, kMarker)) return false;
  for (std::string_view colon : kColons) {
    if (ConsumePrefix(line, colon)) {
      values = TrimSpaces(line);
      return true;
    }
  }
  return false;
}

Answers SplitValues(std::string_view values) {
  Answers answers;
  // An input line with nothing after the colon is a run without answers.
  if (values.empty()) return answers;
  std::size_t start = 0;
  // The pass with at == size closes the last value, which has no comma after it. So "3,,5" gives
  // "3", "" and "5", and "3," gives "3" and "".
  for (std::size_t at = 0; at <= values.size();) {
    std::size_t comma_size = 0;
    if (at < values.size()) {
      for (std::string_view comma : kCommas) {
        if (values.substr(at).starts_with(comma)) comma_size = comma.size();
      }
    }
    if (at == values.size() || comma_size > 0) {
      answers.emplace_back(TrimSpaces(values.substr(start, at - start)));
      if (at == values.size()) break;
      at += comma_size;
      start = at;
    } else {
      // Going on by single bytes cannot find a false comma in valid UTF-8: no character's encoding
      // starts inside another's.
      ++at;
    }
  }
  return answers;
}

}  // namespace

std::vector<Answers> TestInputRuns(std::string_view reference_bytes) {
  // The lines are read as Python reads the file: in GBK, say.
  const std::string text = SourceText(reference_bytes);
  std::string_view reference = text;
  std::vector<Answers> runs;
  while (!reference.empty()) {
    const std::size_t end = reference.find('\n');
    const std::string_view line = reference.substr(0, end);
    // A last line without a newline needs its own case: npos + 1 wraps to 0, nothing would be
    // removed and the loop would not end.
    reference.remove_prefix(end == std::string_view::npos ? reference.size() : end + 1);
    std::string_view values;
    if (InputLineValues(line, values)) runs.push_back(SplitValues(values));
  }
  return runs.empty() ? StandardRuns() : runs;
}

const std::vector<Answers>& StandardRuns() {
  static const std::vector<Answers> runs = {
      {"12", "7", "3", "100", "1", "50", "25", "75"},
      {"2000", "1900", "2024", "0", "-5"},
      {"你好", "python", "abc", "3"},
  };
  return runs;
}

}  // namespace tavuno
