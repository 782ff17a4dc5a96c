/*
 * Decides how a pupil's runs turned out and words the result for display. JudgeRuns and JudgeAlone
 * go through the runs in order and return at the first one that settles the matter, while two
 * small builders cover the cases where nothing ran. The kind stored in the Verdict tells
 * VerdictHeadline and VerdictDetail which sentence to write and which other fields to read, so a
 * builder must fill the fields its kind needs.
 */
#include "check/verdict.h"

#include "check/drawing_compare.h"
#include "check/error_sentences.h"

namespace tavuno {
namespace {

// Two runs without an error agree, and so do two errors of the same type; their messages and line
// numbers may differ.
bool SameError(const std::optional<PythonError>& a, const std::optional<PythonError>& b) {
  if (!a || !b) return !a && !b;
  return a->type == b->type;
}

Verdict RunVerdict(VerdictKind kind, std::size_t run) {
  Verdict verdict;
  verdict.kind = kind;
  verdict.run = run;
  return verdict;
}

std::string Number(std::size_t n) { return std::to_string(n); }

}  // namespace

Verdict JudgeRuns(const std::vector<RunOutcome>& pupil, const std::vector<RunOutcome>& reference) {
  // Runs are paired by index, and those beyond the shorter list are not judged. If either list is
  // empty, the result is kSame.
  const std::size_t runs = std::min(pupil.size(), reference.size());
  for (std::size_t run = 0; run < runs; ++run) {
    const RunOutcome& mine = pupil[run];
    const RunOutcome& theirs = reference[run];
    if (mine.time_limit && !theirs.time_limit) return RunVerdict(VerdictKind::kTimeLimit, run);
    // An error of the same type as the reference's is accepted here, but the output and drawing of
    // that run are still compared below. A run where only the reference failed also goes on to
    // those comparisons.
    if (mine.error && !SameError(mine.error, theirs.error)) {
      Verdict verdict = RunVerdict(VerdictKind::kPupilError, run);
      verdict.error = mine.error;
      return verdict;
    }
    // Both stopped by the limit: what they printed meanwhile depends on the
    // machine's speed, so it is not compared.
    if (mine.time_limit) continue;
    if (const auto line = FirstDifferentLine(mine.output, theirs.output)) {
      Verdict verdict = RunVerdict(VerdictKind::kDifferent, run);
      verdict.difference = LinePosition{run, *line};
      // The drawings are compared even though the text already decided the verdict, so that the
      // unmatched canvas items are reported along with the differing line.
      verdict.unmatched_items = CompareDrawings(mine.drawing, theirs.drawing).unmatched_items;
      return verdict;
    }
    if (DrawingComparison drawings = CompareDrawings(mine.drawing, theirs.drawing);
        !drawings.same) {
      // The difference field stays empty here, and VerdictDetail relies on that to say that the
      // drawing differs instead of naming a line.
      Verdict verdict = RunVerdict(VerdictKind::kDifferent, run);
      verdict.unmatched_items = std::move(drawings.unmatched_items);
      return verdict;
    }
  }
  return RunVerdict(VerdictKind::kSame, 0);
}

// A time limit or an error in an earlier run hides whatever later runs did. If no run has either,
// the verdict carries run 0 and no error, and VerdictDetail then returns an empty text.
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
      return "✘ 程序运行超过 5 秒还没有结束，已经停止。是不是写出了死循环？";
    case VerdictKind::kNoReference:
      return "程序运行完了";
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

std::string VerdictDetail(const Verdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kDifferent:
      if (verdict.difference) return DifferenceText(*verdict.difference);
      return "第 " + Number(verdict.run + 1) + " 次运行，画出的图不一样";
    case VerdictKind::kPupilError:
    case VerdictKind::kNoReference: {
      if (!verdict.error) return {};
      std::string detail = verdict.error->message;
      // A line number of 0 or below is left out of the text.
      if (verdict.error->line > 0) detail += "\n第 " + Number(verdict.error->line) + " 行";
      if (const std::string sentence = ErrorSentence(*verdict.error); !sentence.empty())
        detail += "\n" + sentence;
      return detail;
    }
    case VerdictKind::kSandboxMissing:
      return verdict.reason;
    case VerdictKind::kSame:
    case VerdictKind::kTimeLimit:
    case VerdictKind::kBlanksLeft:
      return {};
  }
  // Reached only if the kind holds a value outside the enumerators, since each of them returns
  // inside the switch.
  return {};
}

}  // namespace tavuno
