/*
 * Checks the count of □ marks still left in a program, where marks in comments do not count but
 * marks in strings do, so the counter has to tell where strings and comments begin and end.
 */
#include "check/blanks_left.h"

#include <gtest/gtest.h>

#include <string>

namespace tavuno {
namespace {

struct BlanksRow {
  std::string name;
  std::string program;
  int blanks;
};

class BlanksLeftTable : public ::testing::TestWithParam<BlanksRow> {};

TEST_P(BlanksLeftTable, CountsBlanksOutsideComments) {
  EXPECT_EQ(BlanksLeft(GetParam().program), GetParam().blanks);
}

// In "UnclosedStringEndsWithItsLine" the string must stop at the line break, or the mark in the
// comment below would count as 1. The names become test names, so they must be unique and hold no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlanksLeftTable,
    ::testing::Values(BlanksRow{"None", "print(1)\n", 0},
                      BlanksRow{"InCode", "pr□nt(□)\nx = □\n", 3},
                      BlanksRow{"InCommentIgnored", "# 第□个\nx = 1  # □□\n", 0},
                      BlanksRow{"InStringCounts", "print(\"□好\")\n", 1},
                      BlanksRow{"HashInStringIsNoComment", "print('#□')\n", 1},
                      BlanksRow{"QuoteInCommentOpensNoString", "# it's\nx = □\n", 1},
                      BlanksRow{"EscapedQuoteStaysInString", "s = 'a\\'# □'\n", 1},
                      BlanksRow{"TripleQuotedAcrossLines", "s = '''\n# □\n'''\n# □\n", 1},
                      BlanksRow{"UnclosedStringEndsWithItsLine", "s = 'abc\n# □\n", 0},
                      BlanksRow{"BlankedPrefixBeforeString", "x = □\"# □\"\n", 2}),
    [](const ::testing::TestParamInfo<BlanksRow>& info) { return info.param.name; });

}  // namespace
}  // namespace tavuno
