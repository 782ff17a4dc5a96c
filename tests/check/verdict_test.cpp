/*
 * Checks how the outcomes of a pupil's runs are judged against a reference's, or alone, and how
 * the verdict reads on screen. Small builders make outcomes that differ in one respect, JudgeRuns
 * or JudgeAlone compares them, and VerdictHeadline and VerdictDetail turn the result into text.
 * The screen texts are compared word for word, so rewording one means changing it here too.
 */
#include "check/verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/error_sentences.h"

namespace tavuno {
namespace {

RunOutcome Printed(std::string output) {
  RunOutcome run;
  run.output = std::move(output);
  return run;
}

// The message takes the form Python prints, such as "NameError: boom", because VerdictDetail shows
// it as it is.
RunOutcome Failed(std::string type, int line, std::string output = {}) {
  RunOutcome run = Printed(std::move(output));
  run.error = PythonError{type, type + ": boom", line};
  return run;
}

RunOutcome TimedOut(std::string output = {}) {
  RunOutcome run = Printed(std::move(output));
  run.time_limit = true;
  return run;
}

// A window with one canvas and one line from (0, 0) to (x, 0), so two drawings differ in nothing
// but the line's end.
RunOutcome Drew(double x) {
  RunOutcome run;
  run.drawing = {WindowWidget{
      "Tk",
      "",
      {},
      {WindowWidget{"Canvas", "", {CanvasItem{"line", {0, 0, x, 0}, "", "", 1, ""}}, {}}}}};
  return run;
}

TEST(VerdictTest, SameRunsAreSame) {
  // The ends at 5 and 5.4 still count as the same drawing; 5 against 50, in a later test, does
  // not.
  const Verdict verdict = JudgeRuns({Printed("1\n"), Drew(5)}, {Printed("1\n"), Drew(5.4)});
  EXPECT_EQ(verdict.kind, VerdictKind::kSame);
  EXPECT_EQ(VerdictHeadline(verdict), "✔ 运行结果和参考程序一样！");
}

TEST(VerdictTest, DifferentOutputNamesRunAndLine) {
  const Verdict verdict =
      JudgeRuns({Printed("a\n"), Printed("a\nb\nX\n")}, {Printed("a\n"), Printed("a\nb\nc\n")});
  EXPECT_EQ(verdict.kind, VerdictKind::kDifferent);
  EXPECT_EQ(verdict.difference, (LinePosition{1, 2}));
  EXPECT_EQ(VerdictHeadline(verdict), "✘ 运行结果和参考程序不一样");
  EXPECT_EQ(VerdictDetail(verdict), "第 2 次运行，第 3 行不一样");
}

TEST(VerdictTest, DifferentDrawingNamesUnmatchedItems) {
  const Verdict verdict = JudgeRuns({Drew(5)}, {Drew(50)});
  EXPECT_EQ(verdict.kind, VerdictKind::kDifferent);
  // A drawing has no line to point at, so the verdict carries the indexes of the items without a
  // partner instead, here the canvas's only item, 0.
  EXPECT_FALSE(verdict.difference);
  EXPECT_EQ(verdict.unmatched_items, std::vector<std::size_t>{0});
  EXPECT_EQ(VerdictDetail(verdict), "第 1 次运行，画出的图不一样");
}

TEST(VerdictTest, ErrorOfThePupilAloneIsAnError) {
  // The second run also prints less than the reference does, yet the error takes precedence over
  // the difference in output.
  const Verdict verdict = JudgeRuns({Printed("1\n"), Failed("NameError", 4, "1\n")},
                                    {Printed("1\n"), Printed("1\n2\n")});
  EXPECT_EQ(verdict.kind, VerdictKind::kPupilError);
  EXPECT_EQ(verdict.run, 1u);
  EXPECT_EQ(VerdictHeadline(verdict), "✘ 程序出错了");
  // The sentence is built here from an empty message, so for a NameError it may not depend on the
  // message's wording.
  EXPECT_EQ(VerdictDetail(verdict),
            "NameError: boom\n第 4 行\n" + ErrorSentence(PythonError{"NameError", "", 4}));
}

// The type of the error decides. With equal types the output is compared and the line numbers, 2
// and 3 here, do not matter; with different types the pupil's error is reported as if the
// reference had none.
TEST(VerdictTest, ErrorTheReferenceRaisesTooIsCompared) {
  // The standard runs give text to int(); both programs fail alike.
  EXPECT_EQ(JudgeRuns({Failed("ValueError", 2, "a\n")}, {Failed("ValueError", 3, "a\n")}).kind,
            VerdictKind::kSame);
  EXPECT_EQ(JudgeRuns({Failed("ValueError", 2, "b\n")}, {Failed("ValueError", 3, "a\n")}).kind,
            VerdictKind::kDifferent);
  EXPECT_EQ(JudgeRuns({Failed("TypeError", 2)}, {Failed("ValueError", 3)}).kind,
            VerdictKind::kPupilError);
}

TEST(VerdictTest, TimeLimitOfThePupilAlone) {
  // The output differs as well, but a run stopped by the limit is reported as such. When both
  // sides were stopped, the output is left out of the comparison.
  const Verdict verdict = JudgeRuns({Printed("1\n"), TimedOut()}, {Printed("1\n"), Printed("")});
  EXPECT_EQ(verdict.kind, VerdictKind::kTimeLimit);
  EXPECT_EQ(VerdictHeadline(verdict),
            "✘ 程序运行超过 5 秒还没有结束，已经停止。是不是写出了死循环？");
  // What each printed before it was stopped depends on the machine's speed.
  EXPECT_EQ(JudgeRuns({TimedOut("1\n2\n")}, {TimedOut("1\n")}).kind, VerdictKind::kSame);
}

TEST(VerdictTest, WithoutReferenceNoRightOrWrong) {
  EXPECT_EQ(JudgeAlone({Printed("1\n")}).kind, VerdictKind::kNoReference);
  EXPECT_EQ(VerdictHeadline(JudgeAlone({Printed("1\n")})), "程序运行完了");
  // Without a reference an error does not change the kind; it travels in the verdict's error
  // field. A time limit does get its own kind.
  const Verdict failed = JudgeAlone({Printed("1\n"), Failed("ZeroDivisionError", 7)});
  EXPECT_EQ(failed.kind, VerdictKind::kNoReference);
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->line, 7);
  EXPECT_EQ(JudgeAlone({TimedOut()}).kind, VerdictKind::kTimeLimit);
}

TEST(VerdictTest, BlanksLeftAndSandboxMissing) {
  EXPECT_EQ(VerdictHeadline(BlanksLeftVerdict(3)), "还有 3 个空没有填");
  const Verdict missing = SandboxMissingVerdict("原因");
  EXPECT_EQ(missing.kind, VerdictKind::kSandboxMissing);
  EXPECT_EQ(VerdictDetail(missing), "原因");
}

TEST(ErrorSentenceTest, CommonErrorsGetASentence) {
  for (const char* type : {"NameError", "TypeError", "IndexError", "KeyError", "ZeroDivisionError",
                           "AttributeError", "IndentationError", "SyntaxError", "RecursionError"}) {
    EXPECT_FALSE(ErrorSentence({type, std::string(type) + ": x", 1}).empty()) << type;
  }
  EXPECT_FALSE(
      ErrorSentence({"ValueError", "ValueError: invalid literal for int() with base 10: 'abc'", 1})
          .empty());
  // A ValueError gets a sentence only for some messages, unlike the types in the loop above. Types
  // without a sentence give an empty string, so callers must cope with one.
  EXPECT_TRUE(ErrorSentence({"ValueError", "ValueError: math domain error", 1}).empty());
  EXPECT_TRUE(ErrorSentence({"OSError", "OSError: x", 1}).empty());
  EXPECT_NE(ErrorSentence({"NameError", "", 1}), ErrorSentence({"TypeError", "", 1}));
}

}  // namespace
}  // namespace tavuno
