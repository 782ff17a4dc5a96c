/*
 * Checks the blanking of whole keywords, where one draw picks an entry of a word list and every
 * occurrence of it is replaced, whatever its case and even inside longer words. A scripted draw
 * selects the entry by its index in the list, and the call log shows one reseed followed by one
 * draw bounded by the list's size. The last test uses a fake clock to repeat a click within one
 * second.
 */
#include "blanks/keyword_blanks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/blanks/fake_clock.h"
#include "tests/blanks/scripted_random_source.h"

namespace tavuno {
namespace {

using testing::FakeClock;
using testing::ScriptedRandomSource;

// Order and repeats both matter: the draw is an index, and the rows below rely on it. "print"
// stands at 0, 5 and 10, so it is drawn three times as often as "return".
TEST(KeywordBlanksTest, DesignListHoldsTwentyEntriesInOrder) {
  EXPECT_EQ(DesignKeywords(),
            (std::vector<std::string>{"print", "return", "class",  "continue", "for",
                                      "print", "while",  "range",  "break",    "input",
                                      "print", "nt",     "import", "range",    "def",
                                      "while", "range",  "random", "pensize",  "forward"}));
}

struct KeywordRow {
  std::uint32_t draw;
  std::string before;
  std::string after;
};

class KeywordBlanksTable : public ::testing::TestWithParam<KeywordRow> {};

TEST_P(KeywordBlanksTable, BlanksEveryOccurrenceOfTheDrawnEntry) {
  const KeywordRow& row = GetParam();
  ScriptedRandomSource random({row.draw});
  EXPECT_EQ(MakeKeywordBlanks(row.before, random, DesignKeywords()), row.after);
  EXPECT_EQ(random.calls(), "R D20");
}

// Draw 4 is "for", which also matches the start of "forward" and leaves "□□□ward". Draw 11 is
// "nt", found inside both "print" and "int".
INSTANTIATE_TEST_SUITE_P(
    Rows, KeywordBlanksTable,
    ::testing::Values(
        KeywordRow{0, "print('sprint')", "□□□□□('s□□□□□')"},
        KeywordRow{5, "PRINT(Print)", "□□□□□(□□□□□)"},
        KeywordRow{11, "print(int(x))", "pri□□(i□□(x))"},
        KeywordRow{4, "for i in range(3): forward(10)", "□□□ i in range(3): □□□ward(10)"},
        KeywordRow{16, "arrange = range(5)", "ar□□□□□ = □□□□□(5)"},
        KeywordRow{14, "x = 1", "x = 1"}, KeywordRow{7, "", ""},
        KeywordRow{10, "# 打印print结果\nprint(\"打印\")\n", "# 打印□□□□□结果\n□□□□□(\"打印\")\n"},
        // A letter blanked earlier breaks the keyword.
        KeywordRow{10, "pr□nt(x)", "pr□nt(x)"},
        KeywordRow{19, "forward(100)\r\nFORWARD", "□□□□□□□(100)\r\n□□□□□□□"}));

// 打印 takes six bytes in UTF-8 but gets two marks, so the count must go by characters and not by
// bytes.
TEST(KeywordBlanksTest, OneMarkPerCharacterOfTheWord) {
  ScriptedRandomSource random({1});
  EXPECT_EQ(MakeKeywordBlanks("x = 打印(1)", random, {"x", "打印"}), "x = □□(1)");
}

// The script is empty, so a draw would throw. The reseed still happens.
TEST(KeywordBlanksTest, EmptyKeywordListLeavesTheTextAlone) {
  ScriptedRandomSource random({});
  EXPECT_EQ(MakeKeywordBlanks("print(1)", random, {}), "print(1)");
  EXPECT_EQ(random.calls(), "R");
}

TEST(KeywordBlanksTest, ASecondClickInTheSameSecondChangesNothing) {
  std::string code;
  // Every entry appears in the text, so the first click changes it whichever index is drawn.
  for (const std::string& word : DesignKeywords()) code += word + "(1)\n";
  for (std::uint32_t second : {1700000000u, 1700000003u, 1700000011u}) {
    ClockRandomSource random(FakeClock({second}), std::make_unique<MersenneTwisterGenerator>());
    const std::string once = MakeKeywordBlanks(code, random, DesignKeywords());
    EXPECT_NE(once, code);
    EXPECT_EQ(MakeKeywordBlanks(once, random, DesignKeywords()), once);
  }
}

}  // namespace
}  // namespace tavuno
