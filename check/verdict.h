#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/harness_report.h"
#include "check/output_compare.h"
#include "check/run_outcome.h"

namespace tavuno {

enum class VerdictKind {
  // Every run printed and drew what the reference did.
  kSame,
  // A run printed or drew something else.
  kDifferent,
  // The pupil's program ended with an error the reference did not raise.
  kPupilError,
  // The pupil's program hit the time limit and the reference did not.
  kTimeLimit,
  // Nothing to compare with: the program's output, or its error.
  kNoReference,
  // The reference itself failed in a run, so nothing can be compared there.
  kReferenceUnusable,
  // Blanks are left in the code, so nothing ran.
  kBlanksLeft,
  // Programs cannot be run safely here, so nothing ran.
  kSandboxMissing,
};

// Why a reference cannot be compared with.
enum class ReferenceProblem {
  kNone,
  // It raised an error, or ended without its report.
  kError,
  kTimeLimit,
  // It asked for more answers than its "# 测试输入" line gives.
  kAnswersRanOut,
};

struct Verdict {
  VerdictKind kind = VerdictKind::kSame;
  // The run the verdict is about (kDifferent, kPupilError, kTimeLimit, and
  // kNoReference with an error).
  std::size_t run = 0;
  // kDifferent: the first line that differs; none when the output is the
  // same and the drawing is not.
  std::optional<LinePosition> difference;
  // kDifferent: the pupil's canvas items the reference has no match for,
  // and the reference's that the pupil's drawing has none for.
  std::vector<std::size_t> unmatched_items;
  std::vector<std::size_t> missing_items;
  // kPupilError, or kNoReference when the program failed.
  std::optional<PythonError> error;
  // kReferenceUnusable; the error is the reference's, its line one of the
  // reference's.
  ReferenceProblem reference_problem = ReferenceProblem::kNone;
  std::optional<PythonError> reference_error;
  // kBlanksLeft.
  int blanks_left = 0;
  // kSandboxMissing: why, and what fixes it.
  std::string reason;
};

// Compares the pupil's runs with the reference's, run by run: in the first
// run where something is wrong, a reference that failed weighs most, as
// nothing can be compared with it; then a time limit or an error of the
// pupil's, then the output, then the drawing. A side with one run only (its
// program read no input) is compared with each run of the other.
Verdict JudgeRuns(const std::vector<RunOutcome>& pupil, const std::vector<RunOutcome>& reference);

// The verdict for a program run without a reference.
Verdict JudgeAlone(const std::vector<RunOutcome>& pupil);

Verdict BlanksLeftVerdict(int blanks);
Verdict SandboxMissingVerdict(std::string reason);

// The first line of the result window and the status under the editor.
std::string VerdictHeadline(const Verdict& verdict);

// What the result window says below the headline, without the outputs:
// where the runs differ, Python's message and what it means, the reason.
std::string VerdictDetail(const Verdict& verdict);

// "第 2 次运行，第 3 行不一样" for the position (counted from 0).
std::string DifferenceText(const LinePosition& position);

}  // namespace tavuno
