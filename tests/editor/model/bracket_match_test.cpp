/*
 * Checks the search for a bracket beside the caret and its partner in Python source. ExpectPair
 * first lexes the lines from the top, so that the search can ask which state a line begins in and
 * pass over brackets in strings and comments. Positions are a zero-based line and a byte column.
 */
#include "editor/model/bracket_match.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

struct BracketCase {
  std::vector<std::string> lines;
  TextPoint caret;
  // The bracket at the caret comes first and its partner second, whichever stands earlier in the
  // text.
  std::optional<std::pair<TextPoint, TextPoint>> expected;
};

void ExpectPair(const BracketCase& c, BracketSearchBound bound = {100, 1000}) {
  // starts[i] is the state line i begins in, so every line is lexed from the state the one before
  // it left.
  std::vector<PythonLexState> starts{PythonLexState::Code};
  for (const std::string& line : c.lines)
    starts.push_back(LexPythonLine(line, starts.back(), nullptr));
  auto result = FindBracketPair(
      [&](int i) { return c.lines[static_cast<std::size_t>(i)]; }, static_cast<int>(c.lines.size()),
      [&](int i) { return starts[static_cast<std::size_t>(i)]; }, c.caret, bound);
  EXPECT_EQ(result, c.expected);
}

TEST(BracketMatch, FindsThePartnerAcrossLinesAndSkipsStringsAndComments) {
  using P = std::pair<TextPoint, TextPoint>;
  const BracketCase cases[] = {
      {{"f(a, (b))"}, {0, 1}, P{{0, 1}, {0, 8}}},
      {{"f(a, (b))"}, {0, 9}, P{{0, 8}, {0, 1}}},  // before the caret
      {{"f(a, (b))"}, {0, 5}, P{{0, 5}, {0, 7}}},  // after wins over before
      {{"x = [1,", "  2]"}, {1, 4}, P{{1, 3}, {0, 4}}},
      {{"d = {':}', # {", "  1}"}, {0, 4}, P{{0, 4}, {1, 3}}},
      {{"s = '(' + x"}, {0, 5}, std::nullopt},  // a bracket in a string
      {{"print(1"}, {0, 5}, std::nullopt},
      {{"x = 1"}, {0, 2}, std::nullopt},
      {{"a = (", "'''", ")", "'''", ")"}, {0, 4}, P{{0, 4}, {4, 0}}},
  };
  for (const BracketCase& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    ExpectPair(c);
  }
}

TEST(BracketMatch, GivesUpBeyondItsBound) {
  using P = std::pair<TextPoint, TextPoint>;
  // The partner is three lines down, past the line bound of 2.
  ExpectPair({{"(", "", "", ")"}, {0, 0}, std::nullopt}, {2, 1000});
  // Bytes of the other lines count, not those of the caret's own line.
  const std::string long_line(20, 'x');
  // The other lines hold 20 + 1 = 21 bytes, which just fits; a bound of 20 below does not.
  ExpectPair({{long_line + "(", long_line, ")"}, {0, 20}, P{{0, 20}, {2, 0}}}, {100, 21});
  ExpectPair({{"(", long_line, ")"}, {0, 0}, std::nullopt}, {100, 20});
  ExpectPair({{"[" + long_line + "]"}, {0, 0}, P{{0, 0}, {0, 21}}}, {100, 0});
}

}  // namespace
}  // namespace tavuno
