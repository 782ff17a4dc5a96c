#include "ai/answer_program.h"

#include <algorithm>

#include "ai/fragments.h"
#include "base/line_breaks.h"
#include "base/line_trim.h"

namespace tavuno {
namespace {

bool IsFenceLine(std::string_view line) { return TrimLine(line).starts_with("```"); }

// The start of a closing fence that the end of the answer cut off: one or
// two backquotes and nothing else. Python has no use for a backquote, so
// such a line is never code.
bool IsCutFence(std::string_view line) {
  const std::string_view trimmed = TrimLine(line);
  return !trimmed.empty() && trimmed.size() < 3 &&
         trimmed.find_first_not_of('`') == std::string_view::npos;
}

std::size_t LeadingSpaces(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

// A block's lines lose the indentation of its opening fence, as Markdown
// reads them: a block inside a list item is indented with the item, but its
// code starts at the left margin.
std::string WithoutFenceIndent(std::string line, std::size_t fence_indent) {
  line.erase(0, std::min(fence_indent, LeadingSpaces(line)));
  return line;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Whether `count` hex digits follow, and the code point they give.
bool HexDigitsFollow(std::string_view rest, std::size_t count, unsigned long& value) {
  if (rest.size() < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!IsHexDigit(rest[i])) return false;
    value = value * 16 + static_cast<unsigned long>(HexValue(rest[i]));
  }
  return true;
}

// Whether the backslash in front of `rest` starts an escape that Python
// accepts without an error or a warning. \N{...} is never trusted: whether a
// name is known depends on Python's own table. A backslash at the end of the
// line would swallow the line break, so it counts as invalid too.
bool StartsValidEscape(std::string_view rest) {
  if (rest.empty()) return false;
  unsigned long value = 0;
  switch (rest[0]) {
    case '\\':
    case '\'':
    case '"':
    case 'a':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
    case 'v':
      return true;
    case 'x':
      return HexDigitsFollow(rest.substr(1), 2, value);
    case 'u':
      return HexDigitsFollow(rest.substr(1), 4, value);
    case 'U':
      return HexDigitsFollow(rest.substr(1), 8, value) && value <= 0x10FFFF;
    default:
      break;
  }
  if (rest[0] < '0' || rest[0] > '7') return false;
  value = 0;
  for (std::size_t i = 0; i < 3 && i < rest.size() && rest[i] >= '0' && rest[i] <= '7'; ++i) {
    value = value * 8 + static_cast<unsigned long>(rest[i] - '0');
  }
  return value <= 0377;
}

}  // namespace

std::string KeepInsidePlainString(std::string_view line) {
  std::string kept;
  kept.reserve(line.size() + 8);
  int quotes_in_a_row = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\') {
      quotes_in_a_row = 0;
      const std::string_view rest = line.substr(i + 1);
      if (!StartsValidEscape(rest)) {
        kept += "\\\\";
        continue;
      }
      // The escaped byte is taken with its backslash, so an escaped quote
      // counts towards no run and \\ is not read as the start of another
      // escape.
      kept += c;
      kept += line[++i];
      continue;
    }
    if (c == '\'') {
      if (++quotes_in_a_row == 3) {
        kept += "\\'";
        quotes_in_a_row = 0;
        continue;
      }
    } else {
      quotes_in_a_row = 0;
    }
    kept += c;
  }
  return kept;
}

std::vector<std::string> ProgramFromAnswer(std::string_view answer) {
  std::vector<std::string> lines = SplitFileText(answer);
  bool fenced = false;
  for (const std::string& line : lines) {
    if (IsFenceLine(line)) {
      fenced = true;
      break;
    }
  }
  if (!fenced) return lines;

  std::vector<std::string> program;
  program.reserve(lines.size() + 2);
  program.emplace_back(kStringFence);
  bool in_code = false;
  std::size_t fence_indent = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    const bool last = i + 1 == lines.size();
    if (IsFenceLine(line) || (in_code && last && IsCutFence(line))) {
      program.emplace_back(kStringFence);
      in_code = !in_code;
      fence_indent = LeadingSpaces(line);
    } else if (in_code) {
      program.push_back(WithoutFenceIndent(std::move(line), fence_indent));
    } else {
      program.push_back(KeepInsidePlainString(line));
    }
  }
  // An answer cut off inside a block ends with its code: quotes after it
  // would open a string that never closes.
  if (!in_code) program.emplace_back(kStringFence);
  return program;
}

}  // namespace tavuno
