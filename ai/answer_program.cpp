#include "ai/answer_program.h"

#include "ai/fragments.h"
#include "ai/line_trim.h"
#include "app/line_breaks.h"

namespace tavuno {
namespace {

bool IsFenceLine(std::string_view line) { return TrimLine(line).starts_with("```"); }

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
  bool in_string = true;
  for (std::string& line : lines) {
    if (IsFenceLine(line)) {
      program.emplace_back(kStringFence);
      in_string = !in_string;
    } else if (in_string) {
      program.push_back(KeepInsidePlainString(line));
    } else {
      program.push_back(std::move(line));
    }
  }
  program.emplace_back(kStringFence);
  return program;
}

}  // namespace tavuno
