/*
 * Checks which line ranges fold, worked out from indentation alone unless a predicate names the
 * lines that start inside a string.
 */
#include "editor/model/fold_ranges.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

TEST(FoldRanges, IndentedBlocksNestAndEndAtTheirLastCodeLine) {
  const std::vector<std::string> lines = {
      "def f(x):",           // 0
      "    if x:",           // 1
      "        return 1",    // 2
      "",                    // 3
      "    return 2",        // 4
      "",                    // 5
      "print(f(1))",         // 6
      "for i in range(3):",  // 7
      "\tprint(i)",          // 8
      "  ",                  // 9
  };
  EXPECT_EQ(FindFoldRanges(lines), (std::vector<FoldRange>{{0, 4}, {1, 2}, {7, 8}}));
  EXPECT_EQ(FoldAt(lines, 6), std::nullopt);
  EXPECT_EQ(FoldAt(lines, 3), std::nullopt);
  EXPECT_EQ(FoldAt(lines, 42), std::nullopt);
}

TEST(FoldRanges, LinesInsideAStringDoNotEndABlock) {
  const std::vector<std::string> lines = {
      "def f():",      // 0
      "    s = '''a",  // 1
      "b",             // 2  inside the string
      "'''",           // 3  inside the string
      "    return s",  // 4
      "x = 1",         // 5
  };
  auto inside = [](int line) { return line == 2 || line == 3; };
  EXPECT_EQ(FindFoldRanges(lines, inside), (std::vector<FoldRange>{{0, 4}}));
  // Without that knowledge the string's last lines would cut the block short.
  EXPECT_EQ(FindFoldRanges(lines), (std::vector<FoldRange>{{0, 1}, {3, 4}}));
}

TEST(FoldRanges, IndentWidthCountsTabsToEightAndBlankAsNone) {
  // The tab moves on to the next multiple of 8, so two spaces and a tab make 8, not 10.
  EXPECT_EQ(IndentWidth("  \tx"), 8);
  EXPECT_EQ(IndentWidth("    x"), 4);
  EXPECT_EQ(IndentWidth(" \t "), std::nullopt);
}

}  // namespace
}  // namespace tavuno
