/*
 * Judges a pupil's runs, with or without a reference, and words the result for the result window.
 * The judging functions fill a Verdict, and VerdictHeadline and VerdictDetail later read it back
 * by its kind, so whoever sets a kind must also set the fields that kind is read for. Judging
 * stops at the first run that settles the matter, and a verdict therefore speaks for one run. Runs
 * and differing lines are counted from 0 and raised by one only in the text.
 */
#include "check/verdict.h"

#include <algorithm>
#include <utility>

#include "check/drawing_compare.h"
#include "check/error_sentences.h"

namespace tavuno {
namespace {

Verdict RunVerdict(VerdictKind kind, std::size_t run) {
  Verdict verdict;
  verdict.kind = kind;
  verdict.run = run;
  return verdict;
}

std::string Number(std::size_t n) { return std::to_string(n); }

// The order decides when several flags are set: a reference that hit the time limit and also
// carries an error is reported as kTimeLimit.
ReferenceProblem ProblemOf(const RunOutcome& reference) {
  if (reference.time_limit) return ReferenceProblem::kTimeLimit;
  if (reference.error) return ReferenceProblem::kError;
  // The answers ran out where a pupil would have had to type more: what it
  // printed until then is no whole run.
  if (reference.answers_ran_out) return ReferenceProblem::kAnswersRanOut;
  return ReferenceProblem::kNone;
}

// How many runs the two sides are compared over: a side that ran once
// stands for every run.
std::size_t ComparedRuns(std::size_t pupil, std::size_t reference) {
  // Sizes 1 and 3 give 3 comparisons, the single run being used three times. Sizes 2 and 3 give 2,
  // and the third run is left out because it has no partner.
  if (pupil == 1 || reference == 1) return std::max(pupil, reference);
  return std::min(pupil, reference);
}

// The result points into the vector, which must outlive it. Unless there is exactly one run, the
// index must be below the size, which ComparedRuns ensures for two sides that are not empty.
const RunOutcome& RunOf(const std::vector<RunOutcome>& runs, std::size_t run) {
  return runs[runs.size() == 1 ? 0 : run];
}

}  // namespace

Verdict JudgeRuns(const std::vector<RunOutcome>& pupil, const std::vector<RunOutcome>& reference) {
  // An empty side is caught first: for sizes 0 and 1 ComparedRuns would give 1, and RunOf would
  // index an empty vector.
  const std::size_t runs =
      pupil.empty() || reference.empty() ? 0 : ComparedRuns(pupil.size(), reference.size());
  for (std::size_t run = 0; run < runs; ++run) {
    const RunOutcome& mine = RunOf(pupil, run);
    const RunOutcome& theirs = RunOf(reference, run);
    if (const ReferenceProblem problem = ProblemOf(theirs); problem != ReferenceProblem::kNone) {
      Verdict verdict = RunVerdict(VerdictKind::kReferenceUnusable, run);
      verdict.reference_problem = problem;
      verdict.reference_error = theirs.error;
      return verdict;
    }
    // The reference ended in time and without error here: a time limit or
    // an error is the pupil's alone.
    if (mine.time_limit) return RunVerdict(VerdictKind::kTimeLimit, run);
    if (mine.error) {
      Verdict verdict = RunVerdict(VerdictKind::kPupilError, run);
      verdict.error = mine.error;
      return verdict;
    }
    if (const auto line = FirstDifferentLine(mine.output, theirs.output)) {
      Verdict verdict = RunVerdict(VerdictKind::kDifferent, run);
      verdict.difference = LinePosition{run, *line};
      // The output has already settled the kind, but the drawings are compared too, so that the
      // verdict also carries the canvas items that differ.
      DrawingComparison drawings = CompareDrawings(mine.drawing, theirs.drawing);
      verdict.unmatched_items = std::move(drawings.unmatched_items);
      verdict.missing_items = std::move(drawings.missing_items);
      return verdict;
    }
    if (DrawingComparison drawings = CompareDrawings(mine.drawing, theirs.drawing);
        !drawings.same) {
      // The difference stays unset here, and VerdictDetail takes that as the sign to speak of the
      // drawing instead of a line.
      Verdict verdict = RunVerdict(VerdictKind::kDifferent, run);
      verdict.unmatched_items = std::move(drawings.unmatched_items);
      verdict.missing_items = std::move(drawings.missing_items);
      return verdict;
    }
  }
  return RunVerdict(VerdictKind::kSame, 0);
}

// The first run with a time limit or an error decides. An error keeps the kind kNoReference, and
// it is the error field that makes the headline say the program failed.
Verdict JudgeAlone(const std::vector<RunOutcome>& pupil) {
  for (std::size_t run = 0; run < pupil.size(); ++run) {
    if (pupil[run].time_limit) return RunVerdict(VerdictKind::kTimeLimit, run);
    if (pupil[run].error) {
      Verdict verdict = RunVerdict(VerdictKind::kNoReference, run);
      verdict.error = pupil[run].error;
      return verdict;
    }
  }
  return RunVerdict(VerdictKind::kNoReference, 0);
}

// The count must not be negative, as the headline prints it through Number, which takes an
// unsigned value.
Verdict BlanksLeftVerdict(int blanks) {
  Verdict verdict;
  verdict.kind = VerdictKind::kBlanksLeft;
  verdict.blanks_left = blanks;
  return verdict;
}

Verdict SandboxMissingVerdict(std::string reason) {
  Verdict verdict;
  verdict.kind = VerdictKind::kSandboxMissing;
  verdict.reason = std::move(reason);
  return verdict;
}

std::string VerdictHeadline(const Verdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kSame:
      return "✔ 运行结果和参考程序一样！";
    case VerdictKind::kDifferent:
      return "✘ 运行结果和参考程序不一样";
    case VerdictKind::kPupilError:
      return "✘ 程序出错了";
    case VerdictKind::kTimeLimit:
      // The 5 seconds are fixed words, here and in ReferenceProblemText; they do not follow a
      // limit set elsewhere.
      return "✘ 程序运行超过 5 秒还没有结束，已经停止。是不是写出了死循环？";
    case VerdictKind::kNoReference:
      return verdict.error ? "✘ 程序出错了" : "程序运行完了";
    case VerdictKind::kReferenceUnusable:
      return "这道题没法用参考程序检查";
    case VerdictKind::kBlanksLeft:
      return "还有 " + Number(verdict.blanks_left) + " 个空没有填";
    case VerdictKind::kSandboxMissing:
      return "✘ 不能安全地运行程序，没有检查";
  }
  return {};
}

std::string DifferenceText(const LinePosition& position) {
  return "第 " + Number(position.run + 1) + " 次运行，第 " + Number(position.line + 1) +
         " 行不一样";
}

// For the pupil, what went wrong with the reference in the run; for the
// teacher, what to change in the exercise.
std::string ReferenceProblemText(const Verdict& verdict) {
  std::string pupil = "参考程序在第 " + Number(verdict.run + 1) + " 次运行时";
  std::string teacher = "给老师：";
  switch (verdict.reference_problem) {
    case ReferenceProblem::kError: {
      // If no error was stored, the empty one has an empty type and so takes the first branch.
      const PythonError error = verdict.reference_error.value_or(PythonError{});
      if (error.type.empty()) {
        // The message reads "程序没有正常运行到最后……".
        pupil += "没有正常结束";
        // The message supplies the word after "参考", so that the two read "参考程序没有……". A message
        // that starts otherwise would break the sentence.
        teacher += "参考" + error.message;
      } else {
        pupil += "自己出错了";
        teacher += "参考程序出错：" + error.message;
        // A line of 0 or less means there is none to name, so the bracket is left out.
        if (error.line > 0) teacher += "（参考程序第 " + Number(error.line) + " 行）";
      }
      break;
    }
    case ReferenceProblem::kTimeLimit:
      pupil += "运行超过 5 秒还没有结束";
      teacher +=
          "参考程序没有结束，需要能结束（比如循环要有出口），或者在 # 测试输入 "
          "里给能让它结束的答案";
      break;
    case ReferenceProblem::kAnswersRanOut:
      pupil += "要的输入比准备好的多";
      teacher +=
          "需要更多 # 测试输入 的答案（第 " + Number(verdict.run + 1) + " 次运行的答案不够用）";
      break;
    case ReferenceProblem::kNone:
      break;
  }
  // Each case leaves the pupil's sentence open, without closing punctuation, because this shared
  // ending continues it. The teacher's part follows on a line of its own.
  return pupil + "，所以没法拿它和你的程序比较。这不是你的错，请告诉老师。\n" + teacher;
}

std::string VerdictDetail(const Verdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kDifferent:
      if (verdict.difference) return DifferenceText(*verdict.difference);
      return "第 " + Number(verdict.run + 1) + " 次运行，画出的图不一样";
    case VerdictKind::kPupilError:
    case VerdictKind::kNoReference: {
      // A program run alone may have ended without an error, and then there is nothing to add to
      // the headline.
      if (!verdict.error) return {};
      std::string detail = verdict.error->message;
      if (verdict.error->line > 0) detail += "\n第 " + Number(verdict.error->line) + " 行";
      // The explanation is added with its line break only when there is one, so an error without
      // it leaves no empty last line.
      if (const std::string sentence = ErrorSentence(*verdict.error); !sentence.empty())
        detail += "\n" + sentence;
      return detail;
    }
    case VerdictKind::kSandboxMissing:
      return verdict.reason;
    case VerdictKind::kReferenceUnusable:
      return ReferenceProblemText(verdict);
    case VerdictKind::kSame:
    case VerdictKind::kTimeLimit:
    case VerdictKind::kBlanksLeft:
      return {};
  }
  return {};
}

}  // namespace tavuno
