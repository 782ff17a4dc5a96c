/*
 * Checks which pair of brackets is found for a caret in a few lines of Python. ExpectPair lexes
 * the lines in order and hands both the lines and their lexer states to FindBracketPair as
 * callbacks.
 */
#include "app/editor/bracket_match.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

struct BracketCase {
  std::vector<std::string> lines;
  TextPoint caret;
  std::optional<std::pair<TextPoint, TextPoint>> expected;
};

void ExpectPair(const BracketCase& c, int max_lines = 100) {
  // starts[i] is the state in which line i begins. Lexing line i gives the state for i + 1, so the
  // list ends one longer than the lines.
  std::vector<PythonLexState> starts{PythonLexState::Code};
  for (const std::string& line : c.lines) starts.push_back(LexPythonLine(line, starts.back(), nullptr));
  auto result = FindBracketPair([&](int i) { return c.lines[static_cast<std::size_t>(i)]; },
                                static_cast<int>(c.lines.size()),
                                [&](int i) { return starts[static_cast<std::size_t>(i)]; }, c.caret,
                                max_lines);
  EXPECT_EQ(result, c.expected);
}

TEST(BracketMatch, FindsThePartnerAcrossLinesAndSkipsStringsAndComments) {
  using P = std::pair<TextPoint, TextPoint>;
  // Points are line and column from 0, and the bracket at the caret comes first: caret 9 gives 8,
  // then 1.
  const BracketCase cases[] = {
      {{"f(a, (b))"}, {0, 1}, P{{0, 1}, {0, 8}}},
      {{"f(a, (b))"}, {0, 9}, P{{0, 8}, {0, 1}}},   // before the caret
      {{"f(a, (b))"}, {0, 5}, P{{0, 5}, {0, 7}}},   // after wins over before
      {{"x = [1,", "  2]"}, {1, 4}, P{{1, 3}, {0, 4}}},
      {{"d = {':}', # {", "  1}"}, {0, 4}, P{{0, 4}, {1, 3}}},
      {{"s = '(' + x"}, {0, 5}, std::nullopt},      // a bracket in a string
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
  // The partner is three lines down, beyond the bound of 2.
  ExpectPair({{"(", "", "", ")"}, {0, 0}, std::nullopt}, 2);
}

}  // namespace
}  // namespace tavuno
