/*
 * Checks the search that returns the index of the first name containing a text, or -1 when there
 * is none. One table drives a parameterised test over a fixed list; the empty list has its own
 * test.
 */
#include "library/exercise_search.h"

#include <gtest/gtest.h>

namespace tavuno {
namespace {

struct SearchCase {
  std::string text;
  int found;
};

class FindFirstExerciseTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindFirstExerciseTest, SelectsTheFirstNameHoldingTheText) {
  // "画" occurs in names 0 and 1 and must give 0. Matching is case-sensitive and does not trim
  // spaces, and an empty text finds nothing although every string contains it.
  const std::vector<std::string> names = {"画正方形", "画五角星", "猜数字", "turtle1"};
  EXPECT_EQ(FindFirstExercise(names, GetParam().text), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Table, FindFirstExerciseTest,
                         ::testing::Values(SearchCase{"画", 0}, SearchCase{"五角", 1},
                                           SearchCase{"数字", 2}, SearchCase{"猜数字游戏", -1},
                                           SearchCase{"Turtle", -1}, SearchCase{"", -1},
                                           SearchCase{"t", 3}, SearchCase{"turtle1", 3},
                                           SearchCase{" 画", -1},
                                           SearchCase{"请输入你要查找的题目内容", -1}));

TEST(FindFirstExerciseTest, EmptyListFindsNothing) { EXPECT_EQ(FindFirstExercise({}, "画"), -1); }

}  // namespace
}  // namespace tavuno
