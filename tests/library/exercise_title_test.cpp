/*
 * Feeds titles to ExerciseTitleProblem, which yields nullopt for a usable name and a reason string
 * for a refused one, and compares two messages built around a title word for word.
 */
#include "library/exercise_title.h"

#include <gtest/gtest.h>

#include "library/exercise_messages.h"

namespace tavuno {
namespace {

TEST(ExerciseTitleProblemTest, AcceptsAnyNameOfAFileInsideTheFolder) {
  for (const std::string title : {"猜数字", "turtle1", "画 正方形", " ", ".hidden", "...", "a..b",
                                  "请输入你要查找的题目内容", "back\\slash", "\xc4\xe3\xba\xc3"}) {
    EXPECT_EQ(ExerciseTitleProblem(title), std::nullopt) << title;
  }
}

TEST(ExerciseTitleProblemTest, RefusesNamesThatReachOutsideTheFolder) {
  std::optional<std::string> empty = ExerciseTitleProblem("");
  std::optional<std::string> dot = ExerciseTitleProblem(".");
  std::optional<std::string> slash = ExerciseTitleProblem("a/b");
  ASSERT_TRUE(empty && dot && slash);
  // Empty, dot and slash each have a reason of their own; ".." shares the one for ".", while
  // "../x" gets the slash reason.
  EXPECT_NE(*empty, *dot);
  EXPECT_NE(*dot, *slash);
  EXPECT_EQ(ExerciseTitleProblem(".."), dot);
  for (const std::string title : {"/", "../x", "/etc/passwd", "x/", "画/正方形"}) {
    EXPECT_EQ(ExerciseTitleProblem(title), slash) << title;
  }
  // The explicit length 3 keeps the NUL and the "b"; without it the string would end after "a", an
  // acceptable title.
  EXPECT_TRUE(ExerciseTitleProblem(std::string("a\0b", 3)));
}

// The list hides a save's temporary files and clears old ones away: an
// exercise of such a name would vanish.
TEST(ExerciseTitleProblemTest, RefusesTheNamesOfASavesTemporaryFiles) {
  EXPECT_TRUE(ExerciseTitleProblem(".tavuno-save-abcd1234"));
  EXPECT_TRUE(ExerciseTitleProblem(".tavuno-save-"));
  EXPECT_EQ(ExerciseTitleProblem(".tavuno-save"), std::nullopt);
  EXPECT_EQ(ExerciseTitleProblem("x.tavuno-save-1"), std::nullopt);
}

TEST(ExerciseMessagesTest, NameTheTitleAsGiven) {
  // The title's leading space survives, hence two spaces in the message.
  EXPECT_EQ(SavedExerciseMessage(" 猜数字"), "新习题  猜数字 已录入习题库");
  EXPECT_EQ(DeleteExerciseQuestion("turtle1"), "是否删除 turtle1 这道习题");
}

}  // namespace
}  // namespace tavuno
