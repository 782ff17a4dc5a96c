/*
 * Checks how digits and letters in a text are replaced by the mark □, given a known run of random
 * draws. A scripted source fixes the draws, so table rows can state the exact result, and its call
 * log pins the order of reseeds and draws. Later tests put a fake clock behind the real source,
 * because a reseed depends on the current second, and so the second decides which characters one
 * click can reach.
 */
#include "blanks/digit_letter_blanks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/blanks/fake_clock.h"
#include "tests/blanks/scripted_random_source.h"

namespace tavuno {
namespace {

using testing::FakeClock;
using testing::LetterCountingGenerator;
using testing::ScriptedRandomSource;

enum class Maker { kDigits, kLetters };

// A digit row needs five draws and a letter row nine, since the scripted source throws when asked
// for more. Each value must also lie below the bound of its draw.
struct BlankRow {
  Maker maker;
  std::string before;
  std::vector<std::uint32_t> draws;
  std::string after;
};

std::string Make(Maker maker, const std::string& text, RandomSource& random) {
  return maker == Maker::kDigits ? MakeDigitBlanks(text, random) : MakeLetterBlanks(text, random);
}

class DigitLetterBlanksTable : public ::testing::TestWithParam<BlankRow> {};

TEST_P(DigitLetterBlanksTable, BlanksTheDrawnCharacters) {
  const BlankRow& row = GetParam();
  ScriptedRandomSource random(row.draws);
  EXPECT_EQ(Make(row.maker, row.before, random), row.after);
}

// The largest value each draw allows: the bounds are 10, 8, 7, 6 and 4.
const std::vector<std::uint32_t> kNoDigitsDrawnTwice = {9, 7, 6, 5, 3};

// A digit draw is the digit itself, a letter draw counts from a = 0. So 15 and 17 blank p and r in
// either case, which turns "Print(pr)" into "□□int(□□)".
INSTANTIATE_TEST_SUITE_P(
    Rows, DigitLetterBlanksTable,
    ::testing::Values(
        // The second 7 finds nothing left to blank.
        BlankRow{Maker::kDigits, "a = 70 + 3.5", {7, 7, 0, 5, 3}, "a = □□ + □.□"},
        BlankRow{Maker::kDigits, "x = 89", {1, 0, 0, 2, 3}, "x = 89"},
        BlankRow{Maker::kDigits, "x = 89", {9, 0, 0, 2, 3}, "x = 8□"},
        BlankRow{Maker::kDigits, "", {9, 0, 0, 2, 3}, ""},
        // Marks already there, Chinese text and line breaks stay as they are.
        BlankRow{Maker::kDigits, "# 第9课 □\r\nfor i in range(95):\n    print(i * 3)\n",
                 kNoDigitsDrawnTwice, "# 第□课 □\r\nfor i in range(□□):\n    print(i * □)\n"},
        BlankRow{Maker::kLetters, "Print(pr)", {15, 15, 15, 17, 15, 15, 17, 15, 15}, "□□int(□□)"},
        BlankRow{Maker::kLetters, "打印 print", {8, 8, 8, 8, 8, 8, 8, 8, 8}, "打印 pr□nt"},
        // Letters in string literals and comments are blanked like any other.
        BlankRow{Maker::kLetters,
                 "s = 'Zebra'  # zoo\n",
                 {25, 0, 25, 25, 25, 25, 25, 25, 25},
                 "s = '□ebr□'  # □oo\n"},
        BlankRow{Maker::kLetters, "", {0, 1, 2, 3, 4, 5, 6, 7, 8}, ""}));

// The only digit is gone after the first draw, yet all five draws still happen. With these bounds
// an 8 or 9 can come only from the first draw.
TEST(DigitLetterBlanksTest, DigitsReseedOnceAndDrawWithShrinkingBounds) {
  ScriptedRandomSource random({0, 0, 0, 0, 0});
  MakeDigitBlanks("0", random);
  EXPECT_EQ(random.calls(), "R D10 D8 D7 D6 D4");
}

TEST(DigitLetterBlanksTest, LettersReseedBeforeAllDrawsButTheFourthAndSeventh) {
  ScriptedRandomSource random({0, 0, 0, 0, 0, 0, 0, 0, 0});
  MakeLetterBlanks("a", random);
  EXPECT_EQ(random.calls(), "R D26 R D26 R D26 D26 R D26 R D26 D26 R D26 R D26");
}

TEST(DigitLetterBlanksTest, LettersFollowTheClockWhenTheSecondChangesDuringAClick) {
  // Reseeds 1 to 4 (before draws 1, 2, 3 and 5) read second 100, which draws
  // w then x; reseeds 5 to 7 (before draws 6, 8 and 9) read second 103, which
  // draws z then a. So the letters are w w w x w z a z z.
  ClockRandomSource random(FakeClock({100, 100, 100, 100, 103}),
                           std::make_unique<LetterCountingGenerator>());
  EXPECT_EQ(MakeLetterBlanks("abcwxyz WXYZ", random), "□bc□□y□ □□Y□");
}

// Each reseed in the same second restarts the sequence, so the nine draws see only its first
// output and, at the fourth and seventh, its second. That gives two letters at most and leaves at
// least 24 of 26. The bytes of □ lie outside a to z and are not counted.
TEST(DigitLetterBlanksTest, WithinOneSecondAClickBlanksAtMostTwoLetters) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  for (std::uint32_t second : {1700000000u, 1700000001u, 1700000002u, 4000000000u}) {
    ClockRandomSource random(FakeClock({second}), std::make_unique<MersenneTwisterGenerator>());
    const std::string blanked = MakeLetterBlanks(alphabet, random);
    const auto letters_left =
        std::count_if(blanked.begin(), blanked.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    EXPECT_GE(letters_left, 24) << blanked;
  }
}

TEST(DigitLetterBlanksTest, ASecondClickInTheSameSecondChangesNothing) {
  // Holds all ten digits and all 26 letters, so whatever is drawn, the first click must change
  // something.
  const std::string code = "print('The quick brown fox jumps over a lazy dog', 1234567890)\n";
  for (std::uint32_t second : {1700000000u, 1700000007u, 1700000042u}) {
    ClockRandomSource random(FakeClock({second}), std::make_unique<MersenneTwisterGenerator>());
    const std::string digits_once = MakeDigitBlanks(code, random);
    EXPECT_NE(digits_once, code);
    EXPECT_EQ(MakeDigitBlanks(digits_once, random), digits_once);

    const std::string letters_once = MakeLetterBlanks(code, random);
    EXPECT_NE(letters_once, code);
    EXPECT_EQ(MakeLetterBlanks(letters_once, random), letters_once);
  }
}

}  // namespace
}  // namespace tavuno
