/*
 * Checks the comparison of printed text at three levels: two lines, two whole outputs, and the
 * outputs of several runs. Text has to agree exactly, while numbers within it may differ by a tiny
 * relative amount, so rounding noise is no difference. Positions count from 0, and an empty
 * optional means that nothing differs.
 */
#include "check/output_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavuno {
namespace {

struct LinesRow {
  std::string name;
  std::string pupil;
  std::string reference;
  bool match;
};

class LinesMatchTable : public ::testing::TestWithParam<LinesRow> {};

TEST_P(LinesMatchTable, ComparesTextExactlyAndNumbersWithTolerance) {
  EXPECT_EQ(LinesMatch(GetParam().pupil, GetParam().reference), GetParam().match);
  // The same pair swapped: the result must not depend on which side is the pupil's.
  EXPECT_EQ(LinesMatch(GetParam().reference, GetParam().pupil), GetParam().match);
}

// 37.00000001 is off by about 3e-10 of its value and matches; 37.0001 is off by about 3e-6 and
// does not. The two 20-digit numbers would be equal as doubles, which lie 2048 apart at that size,
// so whole numbers need an exact comparison. A digit after a Chinese character starts a number,
// but after a Latin letter it is text.
INSTANTIATE_TEST_SUITE_P(
    Rows, LinesMatchTable,
    ::testing::Values(
        LinesRow{"Equal", "和是 5050", "和是 5050", true},
        LinesRow{"OtherText", "和是 5050", "和为 5050", false},
        LinesRow{"FloatRoundingNoise", "0.30000000000000004", "0.3", true},
        LinesRow{"WithinRelativeTolerance", "温度 37.00000001 度", "温度 37 度", true},
        LinesRow{"BeyondRelativeTolerance", "37.0001", "37", false},
        LinesRow{"FloatAndWholeEqual", "3.0", "3", true},
        LinesRow{"ExponentForm", "1e-07", "0.0000001", true},
        LinesRow{"BigWholeNumbersExact", "12345678901234567890", "12345678901234567891", false},
        LinesRow{"NegativeNumbers", "-5 -0.5", "-5 -0.50", true},
        LinesRow{"SignIsNoOperatorAfterWord", "x-1", "x1", false},
        LinesRow{"NumberGluedToChinese", "第2.0次", "第2次", true},
        LinesRow{"NumberGluedToLatinIsText", "a1.0", "a1", false},
        LinesRow{"CaseMatters", "Hello", "hello", false},
        LinesRow{"LeadingSpaceMatters", " 1", "1", false},
        LinesRow{"ExtraNumber", "1 2", "1", false}),
    [](const ::testing::TestParamInfo<LinesRow>& info) { return info.param.name; });

struct DifferenceRow {
  std::string name;
  std::string pupil;
  std::string reference;
  std::optional<std::size_t> line;
};

class FirstDifferentLineTable : public ::testing::TestWithParam<DifferenceRow> {};

TEST_P(FirstDifferentLineTable, FindsTheFirstLineThatDiffers) {
  EXPECT_EQ(FirstDifferentLine(GetParam().pupil, GetParam().reference), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FirstDifferentLineTable,
    ::testing::Values(DifferenceRow{"Same", "a\nb\n", "a\nb\n", std::nullopt},
                      DifferenceRow{"TrailingSpacesDropped", "a  \nb\t\n", "a\nb", std::nullopt},
                      DifferenceRow{"TrailingEmptyLinesDropped", "a\n\n\n", "a", std::nullopt},
                      DifferenceRow{"InnerEmptyLineCounts", "a\n\nb\n", "a\nb\n", 1},
                      DifferenceRow{"ThirdLine", "a\nb\nc\n", "a\nb\nd\n", 2},
                      DifferenceRow{"MissingLine", "a\n", "a\nb\n", 1},
                      DifferenceRow{"ExtraLine", "a\nb\n", "a\n", 1},
                      DifferenceRow{"NothingPrinted", "", "a\n", 0}),
    [](const ::testing::TestParamInfo<DifferenceRow>& info) { return info.param.name; });

TEST(FirstDifferenceTest, NamesRunAndLine) {
  EXPECT_EQ(FirstDifference({"a\n", "b\nc\nx\n"}, {"a\n", "b\nc\ny\n"}), (LinePosition{1, 2}));
  EXPECT_EQ(FirstDifference({"a\n", "b\n"}, {"a\n", "b\n"}), std::nullopt);
}

}  // namespace
}  // namespace tavuno
