// The status line under the editor speaks only of the text the editor holds.
#include "window/status_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavuno {
namespace {

using Lines = std::vector<std::string>;

// Each row plays a few calls on a StatusLine and compares the text and tone it then shows. A
// judgement belongs to the lines it was given with and is hidden while LinesAre reports others; a
// count is tied to no text and lasts until EndCount. Of a judgement and a count that could both
// show, the later one wins, and a wait covers either until EndWait.
const Lines kChecked = {"print(1)"};
const Lines kTyped = {"print(12)"};
const StatusText kVerdict{"✔ 一样", StatusTone::kGood};
const StatusText kCount{"已填对 0 / 7 行", StatusTone::kBad};
const StatusText kWait{"正在检查… 1 秒", StatusTone::kPlain};

// An expected value of {} is a default StatusText: the line has nothing to say.
struct Row {
  const char* what;
  std::function<void(StatusLine&)> steps;
  StatusText shown;
};

TEST(StatusLineTest, ShowsOnlyWhatSpeaksOfTheTextNow) {
  const Row rows[] = {
      {"a verdict on the text", [](StatusLine& s) { s.ShowJudgement(kVerdict, kChecked); },
       kVerdict},
      {"a verdict after typing",
       [](StatusLine& s) {
         s.ShowJudgement(kVerdict, kChecked);
         s.LinesAre(kTyped);
       },
       {}},
      {"a verdict after typing undone",
       [](StatusLine& s) {
         s.ShowJudgement(kVerdict, kChecked);
         s.LinesAre(kTyped);
         // Typing only hid the verdict, so the judged lines bring it back without a new check.
         s.LinesAre(kChecked);
       },
       kVerdict},
      {"a verdict on another exercise of the same text",
       [](StatusLine& s) {
         s.ShowJudgement(kVerdict, kChecked);
         // Clear drops the verdict for good: even the very lines it was given with do not bring it
         // back.
         s.Clear();
         s.LinesAre(kChecked);
       },
       {}},
      {"a count follows the text by itself",
       [](StatusLine& s) {
         s.ShowCount(kCount);
         s.LinesAre(kTyped);
       },
       kCount},
      {"a count whose check ended",
       [](StatusLine& s) {
         s.ShowCount(kCount);
         s.EndCount();
       },
       {}},
      {"a verdict over a count, then typing",
       [](StatusLine& s) {
         s.ShowCount(kCount);
         s.ShowJudgement(kVerdict, kChecked);
         // The verdict had covered the count, not replaced it, so the count shows again once the
         // lines differ.
         s.LinesAre(kTyped);
       },
       kCount},
      {"a newer count is not hidden by an older verdict coming back",
       [](StatusLine& s) {
         s.ShowJudgement(kVerdict, kChecked);
         s.LinesAre(kTyped);
         s.ShowCount(kCount);
         // The verdict fits the lines again here, but the count was shown after it and keeps its
         // place.
         s.LinesAre(kChecked);
       },
       kCount},
      {"a wait covers the verdict",
       [](StatusLine& s) {
         s.ShowJudgement(kVerdict, kChecked);
         s.ShowWait(kWait);
       },
       kWait},
      {"the end of a wait brings the line back",
       [](StatusLine& s) {
         s.ShowCount(kCount);
         s.ShowWait(kWait);
         s.EndWait();
       },
       kCount},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new object for each row keeps one row's calls from affecting the next.
    StatusLine line;
    row.steps(line);
    EXPECT_EQ(line.Shown().text, row.shown.text);
    EXPECT_EQ(line.Shown().tone, row.shown.tone);
  }
}

}  // namespace
}  // namespace tavuno
