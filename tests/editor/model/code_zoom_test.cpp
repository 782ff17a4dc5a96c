/*
 * Checks the stepping of the code font size and the reading of a stored one.
 */
#include "editor/model/code_zoom.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

TEST(CodeZoom, StepsStayWithinTheSmallestAndLargest) {
  struct Row {
    int size;
    int steps;
    int zoomed;
  };
  // Sizes between two steps go to the neighbour in the direction asked, so 15 gives 16 or 14.
  // Sizes outside the range step from its nearer end: 40 counts as 32 and gives 30, 3 counts as 8
  // and gives 10.
  const Row rows[] = {
      {16, 1, 18},  {16, -1, 14}, {16, 3, 22},  {30, 1, 32},   {32, 1, 32},
      {10, -1, 8},  {8, -1, 8},   {8, -20, 8},  {16, 100, 32}, {15, 1, 16},
      {15, -1, 14}, {15, 2, 18},  {40, -1, 30}, {3, 1, 10},    {16, 0, 16},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ZoomedCodeFontSize(row.size, row.steps), row.zoomed)
        << row.size << " by " << row.steps;
  }
}

TEST(CodeZoom, AStoredSizeOutsideTheRangeGivesTheDesignSize) {
  EXPECT_EQ(UsableCodeFontSize(8), 8);
  EXPECT_EQ(UsableCodeFontSize(32), 32);
  EXPECT_EQ(UsableCodeFontSize(21), 21);
  // Out of range means 16, not the nearer limit.
  EXPECT_EQ(UsableCodeFontSize(7), 16);
  EXPECT_EQ(UsableCodeFontSize(33), 16);
  EXPECT_EQ(UsableCodeFontSize(-1), 16);
}

}  // namespace
}  // namespace tavuno
