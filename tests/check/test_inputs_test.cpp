/*
 * Checks how TestInputRuns reads the answers for each run out of a reference program's comments.
 * Each table row pairs a source text with the runs expected from it, and sources without a valid
 * input line must give StandardRuns(). Those rows compare with the function itself, so a separate
 * test fixes its actual values.
 */
#include "check/test_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavuno {
namespace {

// The name becomes part of the gtest name, so it must be unique and made of letters and digits.
struct InputRow {
  std::string name;
  std::string reference;
  std::vector<Answers> runs;
};

class TestInputsTable : public ::testing::TestWithParam<InputRow> {};

TEST_P(TestInputsTable, ReadsOneRunPerInputLine) {
  // Compares whole lists, so the order of runs, the order of answers and empty answers all count.
  EXPECT_EQ(TestInputRuns(GetParam().reference), GetParam().runs);
}

// An input line with nothing after the colon gives one run with no answers, which differs from
// having no input line at all. An empty value keeps its place: "1,,2" gives three answers, the
// middle one empty. The GBK rows expect UTF-8 answers, with the coding line first or second in the
// source.
INSTANTIATE_TEST_SUITE_P(
    Rows, TestInputsTable,
    ::testing::Values(
        InputRow{"AsciiColonAndCommas", "# 测试输入: 1, 2,3\nprint(1)\n", {{"1", "2", "3"}}},
        InputRow{
            "FullWidthColonAndCommas", "# 测试输入：你好，世界 , 3\n", {{"你好", "世界", "3"}}},
        InputRow{"IdeographicSpacesDropped", "# 测试输入:　7　,　8\n", {{"7", "8"}}},
        InputRow{"TwoLinesTwoRunsInOrder",
                 "x = 1\n# 测试输入: 2000\n# 测试输入: 1900\n",
                 {{"2000"}, {"1900"}}},
        InputRow{"IndentedCommentAndCrLf", "if x:\n    # 测试输入: 5 \r\n", {{"5"}}},
        InputRow{"NoSpaceAfterHash", "#测试输入:4\n", {{"4"}}},
        InputRow{"EmptyValueInTheMiddleKept", "# 测试输入: 1,,2\n", {{"1", "", "2"}}},
        InputRow{"NothingAfterColonIsARunWithoutAnswers", "# 测试输入:\n", {{}}},
        InputRow{"InsideAStringIsNoInputLine", "s = '# 测试输入: 9'\n", StandardRuns()},
        InputRow{"WithoutColonIsNoInputLine", "# 测试输入 9\n", StandardRuns()},
        InputRow{"OtherCommentsIgnored", "# 输入: 9\n# 测试 输入: 8\n", StandardRuns()},
        InputRow{"NoLinesGivesTheStandardRuns", "print(input())\n", StandardRuns()},
        InputRow{"ByteOrderMarkBeforeTheFirstLine", "\xEF\xBB\xBF# 测试输入: 1\n", {{"1"}}},
        // "# 测试输入：你好，3" in GBK.
        InputRow{"GbkWithItsCodingLine",
                 "# -*- coding: gbk -*-\n"
                 "\x23\x20\xB2\xE2\xCA\xD4\xCA\xE4\xC8\xEB\xA3\xBA\xC4\xE3\xBA\xC3\xA3\xAC\x33\n",
                 {{"你好", "3"}}},
        InputRow{"GbkCodingLineSecond",
                 "#!/usr/bin/python3\n# vim: set fileencoding=gb18030 :\n"
                 "\x23\x20\xB2\xE2\xCA\xD4\xCA\xE4\xC8\xEB\xA3\xBA\xC4\xE3\xBA\xC3\xA3\xAC\x33\n",
                 {{"你好", "3"}}},
        InputRow{"Utf8CodingLine", "# coding: UTF_8\n# 测试输入: 你\n", {{"你"}}}),
    [](const ::testing::TestParamInfo<InputRow>& info) { return info.param.name; });

TEST(TestInputsTest, StandardRunsAreTheThreeOfTheExercises) {
  EXPECT_EQ(StandardRuns(), (std::vector<Answers>{{"12", "7", "3", "100", "1", "50", "25", "75"},
                                                  {"2000", "1900", "2024", "0", "-5"},
                                                  {"你好", "python", "abc", "3"}}));
}

}  // namespace
}  // namespace tavuno
