/*
 * Compares program output line by line, letting numbers differ in spelling or slightly in value
 * while the text around them must be identical. FirstDifference goes through the runs,
 * FirstDifferentLine cuts both outputs into trimmed lines, and LinesMatch splits two lines into
 * tokens and compares them position by position. Tokens are views into the line they came from, so
 * that line must outlive them.
 */
#include "check/output_compare.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tavuno {
namespace {

constexpr double kRelativeTolerance = 1e-6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiWordCharacter(char c) {
  // isalnum is undefined for negative values, which the bytes of Chinese text in UTF-8 are where
  // char is signed; hence the cast.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// One piece of a line: a number, or the text up to the next one.
struct Token {
  std::string_view text;
  bool number = false;
  // Written without a point or an exponent.
  bool whole = false;
};

// The length of the number that starts at `at`, 0 when none does. A number
// glued to a Latin word (x1, abc123) is part of that word; one glued to
// Chinese text (第2次) is not, since pupils print it so.
std::size_t NumberLength(std::string_view line, std::size_t at, bool& whole) {
  // This also settles what follows a number. In 3-2 the "-" comes right after a digit and stays
  // text, giving 3, "-" and 2; in 1.2.3 the number 1.2 is followed by the text ".3".
  if (at > 0 && (IsAsciiWordCharacter(line[at - 1]) || line[at - 1] == '.')) return 0;
  std::size_t end = at;
  if (line[end] == '-' || line[end] == '+') ++end;
  const std::size_t digits_start = end;
  while (end < line.size() && IsDigit(line[end])) ++end;
  bool has_digits = end > digits_start;
  whole = true;
  if (end < line.size() && line[end] == '.') {
    const std::size_t point = end++;
    while (end < line.size() && IsDigit(line[end])) ++end;
    // Digits on one side of the point are enough: "5." and ".5" are numbers, a lone "." is not.
    if (end > point + 1) has_digits = true;
    whole = false;
  }
  if (!has_digits) return 0;
  if (end < line.size() && (line[end] == 'e' || line[end] == 'E')) {
    // The exponent is tried with a separate index, so nothing is consumed unless a digit follows:
    // 2e3 is one number, while 2em is the number 2 and the text "em".
    std::size_t exponent = end + 1;
    if (exponent < line.size() && (line[exponent] == '-' || line[exponent] == '+')) ++exponent;
    if (exponent < line.size() && IsDigit(line[exponent])) {
      while (exponent < line.size() && IsDigit(line[exponent])) ++exponent;
      end = exponent;
      whole = false;
    }
  }
  // A sign belongs to the number only where it cannot be an operator.
  if (digits_start > at && at > 0 && (IsAsciiWordCharacter(line[at - 1]) || line[at - 1] == ')'))
    return 0;
  return end - at;
}

std::vector<Token> Tokens(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t text_start = 0;
  // text_start stays at the beginning of the text not yet stored while the loop moves on byte by
  // byte. For 第2次 this gives the text 第, the number 2 and the text 次.
  for (std::size_t at = 0; at < line.size();) {
    bool whole = false;
    const std::size_t length = NumberLength(line, at, whole);
    if (length == 0) {
      ++at;
      continue;
    }
    if (at > text_start) tokens.push_back({line.substr(text_start, at - text_start)});
    tokens.push_back({line.substr(at, length), true, whole});
    at += length;
    text_start = at;
  }
  if (text_start < line.size()) tokens.push_back({line.substr(text_start)});
  return tokens;
}

// A whole number as one spelling: no "+", no leading zeros, no "-0".
std::string CanonicalWhole(std::string_view number) {
  // The sign is set aside so that the zeros behind it can be dropped: -007 becomes -7, while +000
  // and -0 both become 0.
  bool negative = false;
  if (number.starts_with('+') || number.starts_with('-')) {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  return (negative && number != "0" ? "-" : "") + std::string(number);
}

bool NumbersMatch(const Token& pupil, const Token& reference) {
  if (pupil.text == reference.text) return true;
  // Exact, even beyond what a double holds (factorials, powers of two).
  if (pupil.whole && reference.whole)
    return CanonicalWhole(pupil.text) == CanonicalWhole(reference.text);
  // strtod needs a terminated string and a token is only a view into its line, so each is copied
  // first.
  const double a = std::strtod(std::string(pupil.text).c_str(), nullptr);
  const double b = std::strtod(std::string(reference.text).c_str(), nullptr);
  // Needed for values too large for a double: 1e999 and 2e999 both read as infinity, and their
  // difference, not a number, would fail the test below.
  if (a == b) return true;
  // The allowance grows with the larger value: 1000000.5 and 1000001.0 are 0.5 apart with about 1
  // allowed, so they match. Against 0.0, a value of 1e-9 does not match.
  return std::fabs(a - b) <= kRelativeTolerance * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

std::vector<std::string> ComparedLines(std::string_view output) {
  std::vector<std::string> lines;
  while (!output.empty()) {
    const std::size_t end = output.find('\n');
    std::string_view line = output.substr(0, end);
    // The line break is removed along with its line, so output that ends in one yields no extra
    // line; without one, the rest of the output is the last line.
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
      line.remove_suffix(1);
    lines.emplace_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool LinesMatch(std::string_view pupil, std::string_view reference) {
  if (pupil == reference) return true;
  const std::vector<Token> a = Tokens(pupil);
  const std::vector<Token> b = Tokens(reference);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].number != b[i].number) return false;
    if (a[i].number ? !NumbersMatch(a[i], b[i]) : a[i].text != b[i].text) return false;
  }
  return true;
}

std::optional<std::size_t> FirstDifferentLine(std::string_view pupil, std::string_view reference) {
  const std::vector<std::string> a = ComparedLines(pupil);
  const std::vector<std::string> b = ComparedLines(reference);
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t line = 0; line < common; ++line) {
    if (!LinesMatch(a[line], b[line])) return line;
  }
  // All shared lines agree, so the first line that one side lacks is the difference: 3 lines
  // against 5 gives 3, counted from 0.
  if (a.size() != b.size()) return common;
  return std::nullopt;
}

std::optional<LinePosition> FirstDifference(const std::vector<std::string>& pupil_runs,
                                            const std::vector<std::string>& reference_runs) {
  const std::size_t runs = std::max(pupil_runs.size(), reference_runs.size());
  for (std::size_t run = 0; run < runs; ++run) {
    // A run that one side lacks counts as empty output, so it differs only if the other side has a
    // line left after trimming.
    const std::string_view a = run < pupil_runs.size() ? pupil_runs[run] : std::string_view();
    const std::string_view b =
        run < reference_runs.size() ? reference_runs[run] : std::string_view();
    if (const auto line = FirstDifferentLine(a, b)) return LinePosition{run, *line};
  }
  return std::nullopt;
}

}  // namespace tavuno
