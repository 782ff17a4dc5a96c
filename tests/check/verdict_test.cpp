/*
 * Fixes how run outcomes become a verdict and which headline and detail the pupil then reads.
 * Small builders make the outcomes by hand, so no program is executed. JudgeRuns takes the pupil's
 * runs first and the reference's second, while JudgeAlone has only the pupil's. Runs, lines and
 * drawing items count from 0 inside a verdict, but runs and lines count from 1 in the texts.
 */
#include "check/verdict.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "check/error_sentences.h"

namespace tavuno {
namespace {

// A run that ended normally: no error and no limit reached. The other builders for printed output
// start from it.
RunOutcome Printed(std::string output) {
  RunOutcome run;
  run.output = std::move(output);
  return run;
}

// The type also begins the message, as in "NameError: boom", which the detail texts below rely on.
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

// A window holding one canvas with a single line from (0, 0) to (x, 0), so two such drawings
// differ only in where the line ends.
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
  // Line ends at 5 and 5.4 count as the same drawing, so coordinates need not be equal; 5 and 50
  // in a later test do not match.
  const Verdict verdict = JudgeRuns({Printed("1\n"), Drew(5)}, {Printed("1\n"), Drew(5.4)});
  EXPECT_EQ(verdict.kind, VerdictKind::kSame);
  EXPECT_EQ(VerdictHeadline(verdict), "✔ 运行结果和参考程序一样！");
}

TEST(VerdictTest, DifferentOutputNamesRunAndLine) {
  const Verdict verdict =
      JudgeRuns({Printed("a\n"), Printed("a\nb\nX\n")}, {Printed("a\n"), Printed("a\nb\nc\n")});
  EXPECT_EQ(verdict.kind, VerdictKind::kDifferent);
  // The second run's third line, X against c, is position {1, 2} here and "第 2 次运行，第 3 行" in the
  // text.
  EXPECT_EQ(verdict.difference, (LinePosition{1, 2}));
  EXPECT_EQ(VerdictHeadline(verdict), "✘ 运行结果和参考程序不一样");
  EXPECT_EQ(VerdictDetail(verdict), "第 2 次运行，第 3 行不一样");
}

TEST(VerdictTest, DifferentDrawingNamesUnmatchedItems) {
  const Verdict verdict = JudgeRuns({Drew(5)}, {Drew(50)});
  EXPECT_EQ(verdict.kind, VerdictKind::kDifferent);
  // Both outputs are empty and therefore equal, so there is no line to name. Each drawing has one
  // item, number 0, and as the two do not pair up, 0 appears in both lists.
  EXPECT_FALSE(verdict.difference);
  EXPECT_EQ(verdict.unmatched_items, std::vector<std::size_t>{0});
  EXPECT_EQ(verdict.missing_items, std::vector<std::size_t>{0});
  EXPECT_EQ(VerdictDetail(verdict), "第 1 次运行，画出的图不一样");

  // Where the output differs first, the drawing's marks come along.
  RunOutcome mine = Drew(5);
  mine.output = "a\n";
  RunOutcome theirs = Drew(50);
  theirs.output = "b\n";
  const Verdict both = JudgeRuns({mine}, {theirs});
  ASSERT_TRUE(both.difference);
  EXPECT_EQ(both.unmatched_items, std::vector<std::size_t>{0});
  EXPECT_EQ(both.missing_items, std::vector<std::size_t>{0});
}

TEST(VerdictTest, ErrorOfThePupilAloneIsAnError) {
  // In the second run the output also falls short of the reference's, yet the error decides the
  // verdict.
  const Verdict verdict = JudgeRuns({Printed("1\n"), Failed("NameError", 4, "1\n")},
                                    {Printed("1\n"), Printed("1\n2\n")});
  EXPECT_EQ(verdict.kind, VerdictKind::kPupilError);
  EXPECT_EQ(verdict.run, 1u);
  EXPECT_EQ(VerdictHeadline(verdict), "✘ 程序出错了");
  // The detail is the message, the line and then the explaining sentence. The expected sentence is
  // made with an empty message, so for a NameError it must not depend on the message.
  EXPECT_EQ(VerdictDetail(verdict),
            "NameError: boom\n第 4 行\n" + ErrorSentence(PythonError{"NameError", "", 4}));
}

// Running out of answers is a flag of its own; error stays empty.
RunOutcome RanOutOfAnswers(std::string output) {
  RunOutcome run = Printed(std::move(output));
  run.answers_ran_out = true;
  return run;
}

// What the harness makes of a run that left no report.
RunOutcome Unreported() {
  // There is no exception type and no source line, only a message, so the texts must work without
  // both.
  RunOutcome run;
  run.error = PythonError{"", "程序没有正常运行到最后：进程自己结束了（退出码 3）", 0};
  return run;
}

struct ReferenceRow {
  std::string name;
  RunOutcome pupil;
  RunOutcome reference;
  ReferenceProblem problem;
  // In the teacher's line of the detail.
  std::string teacher;
};

// gtest calls this to show a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ReferenceRow& row, std::ostream* out) { *out << row.name; }

class ReferenceProblemTable : public ::testing::TestWithParam<ReferenceRow> {};

// Whatever the pupil's program did, a reference that failed in a run gives
// nothing to compare with there.
TEST_P(ReferenceProblemTable, IsNeverAMatch) {
  const ReferenceRow& row = GetParam();
  // A good first run is put before the row's own, so the problem lies at index 1 and the text must
  // say the second run.
  const Verdict verdict = JudgeRuns({Printed("1\n"), row.pupil}, {Printed("1\n"), row.reference});
  EXPECT_EQ(verdict.kind, VerdictKind::kReferenceUnusable);
  EXPECT_EQ(verdict.reference_problem, row.problem);
  EXPECT_EQ(verdict.run, 1u);
  // The reference's line is none of the pupil's to go to.
  EXPECT_FALSE(verdict.error);
  EXPECT_EQ(VerdictHeadline(verdict), "这道题没法用参考程序检查");
  const std::string detail = VerdictDetail(verdict);
  EXPECT_TRUE(detail.starts_with("参考程序在第 2 次运行时")) << detail;
  EXPECT_NE(detail.find("请告诉老师"), std::string::npos) << detail;
  // Only the start of the teacher's line is compared, so a row may leave out its end, as
  // SameErrorOnBothSides does with the line number.
  EXPECT_NE(detail.find("\n给老师：" + row.teacher), std::string::npos) << detail;
}

// The pupil's side is fine in some rows and fails just like the reference in others, and neither
// may count as a match. In BothEndless the outputs differ too, but the reference's time limit is
// still what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReferenceProblemTable,
    ::testing::Values(ReferenceRow{"MissingFile", Printed(""), Failed("FileNotFoundError", 3),
                                   ReferenceProblem::kError,
                                   "参考程序出错：FileNotFoundError: boom（参考程序第 3 行）"},
                      ReferenceRow{"SameErrorOnBothSides", Failed("ModuleNotFoundError", 1),
                                   Failed("ModuleNotFoundError", 1), ReferenceProblem::kError,
                                   "参考程序出错：ModuleNotFoundError: boom"},
                      ReferenceRow{"BothEndless", TimedOut(), TimedOut("frame\n"),
                                   ReferenceProblem::kTimeLimit, "参考程序没有结束"},
                      ReferenceRow{"AnswersRanOut", RanOutOfAnswers("猜："),
                                   RanOutOfAnswers("猜："), ReferenceProblem::kAnswersRanOut,
                                   "需要更多 # 测试输入 的答案"},
                      ReferenceRow{"NoReport", Printed(""), Unreported(), ReferenceProblem::kError,
                                   "参考程序没有正常运行到最后：进程自己结束了（退出码 3）"}),
    [](const ::testing::TestParamInfo<ReferenceRow>& info) { return info.param.name; });

TEST(VerdictTest, TheFirstRunWhereSomethingIsWrongDecides) {
  // The pupil differs before the reference fails: that difference is true.
  EXPECT_EQ(JudgeRuns({Printed("2\n"), Printed("")}, {Printed("1\n"), Failed("EOFError", 2)}).kind,
            VerdictKind::kDifferent);
  // Both sides fail in the first run, so the differing output of the second is never what decides.
  EXPECT_EQ(
      JudgeRuns({Failed("EOFError", 2), Printed("2\n")}, {Failed("EOFError", 2), Printed("1\n")})
          .kind,
      VerdictKind::kReferenceUnusable);
}

TEST(VerdictTest, ARunWithoutReportIsNeverClean) {
  const Verdict verdict = JudgeRuns({Unreported()}, {Printed("")});
  EXPECT_EQ(verdict.kind, VerdictKind::kPupilError);
  EXPECT_NE(VerdictDetail(verdict).find("没有正常运行到最后"), std::string::npos);
  // Without a reference the kind stays kNoReference even after a failure; the headline is what
  // tells the pupil about the error.
  EXPECT_EQ(JudgeAlone({Unreported()}).kind, VerdictKind::kNoReference);
  EXPECT_EQ(VerdictHeadline(JudgeAlone({Unreported()})), "✘ 程序出错了");
}

// A program that read no input ran once; that run stands for each of the
// other side's.
TEST(VerdictTest, OneRunIsComparedWithEachRunOfTheOtherSide) {
  const std::vector<RunOutcome> three = {Printed("a\n"), Printed("a\n"), Printed("a\nb\n")};
  const Verdict pupil_once = JudgeRuns({Printed("a\n")}, three);
  EXPECT_EQ(pupil_once.kind, VerdictKind::kDifferent);
  EXPECT_EQ(pupil_once.difference, (LinePosition{2, 1}));
  const Verdict reference_once = JudgeRuns(three, {Printed("a\n")});
  EXPECT_EQ(reference_once.difference, (LinePosition{2, 1}));
  EXPECT_EQ(JudgeRuns({Printed("a\n")}, {Printed("a\n"), Printed("a\n")}).kind, VerdictKind::kSame);
  // The reference's failure in its second run is found although the pupil has only one run.
  EXPECT_EQ(JudgeRuns({Printed("a\n")}, {Printed("a\n"), Failed("ValueError", 1)}).kind,
            VerdictKind::kReferenceUnusable);
}

TEST(VerdictTest, TimeLimitOfThePupilAlone) {
  // The second run printed nothing on either side, so only the time limit tells them apart.
  const Verdict verdict = JudgeRuns({Printed("1\n"), TimedOut()}, {Printed("1\n"), Printed("")});
  EXPECT_EQ(verdict.kind, VerdictKind::kTimeLimit);
  EXPECT_EQ(VerdictHeadline(verdict),
            "✘ 程序运行超过 5 秒还没有结束，已经停止。是不是写出了死循环？");
}

TEST(VerdictTest, WithoutReferenceNoRightOrWrong) {
  EXPECT_EQ(JudgeAlone({Printed("1\n")}).kind, VerdictKind::kNoReference);
  EXPECT_EQ(VerdictHeadline(JudgeAlone({Printed("1\n")})), "程序运行完了");
  const Verdict failed = JudgeAlone({Printed("1\n"), Failed("ZeroDivisionError", 7)});
  EXPECT_EQ(failed.kind, VerdictKind::kNoReference);
  ASSERT_TRUE(failed.error);
  // The error of the second run is carried in the verdict, although the first run went well.
  EXPECT_EQ(failed.error->line, 7);
  EXPECT_EQ(VerdictHeadline(failed), "✘ 程序出错了");
  // Unlike an error, a time limit does change the kind when there is no reference.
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
  // For a ValueError the message decides: the failed int() conversion gets a sentence, while the
  // math domain error below gets none. A type without a sentence, such as OSError, gives an empty
  // string.
  EXPECT_FALSE(
      ErrorSentence({"ValueError", "ValueError: invalid literal for int() with base 10: 'abc'", 1})
          .empty());
  EXPECT_TRUE(ErrorSentence({"ValueError", "ValueError: math domain error", 1}).empty());
  EXPECT_TRUE(ErrorSentence({"OSError", "OSError: x", 1}).empty());
  // Two types must give different sentences, so one general text for all errors would fail here.
  EXPECT_NE(ErrorSentence({"NameError", "", 1}), ErrorSentence({"TypeError", "", 1}));
}

}  // namespace
}  // namespace tavuno
